#include "csta/monitor.hpp"

#include <utility>

#include "csta/addresses.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/monitor_records.hpp"
#include "csta/origination.hpp"
#include "csta/parked_requests.hpp"
#include "csta/session.hpp"
#include "csta/snapshot.hpp"
#include "csta/supervision.hpp"
#include "csta/transport.hpp"
#include "main/core/defaults.hpp"
#include "main/core/stacks.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kLingerAfterCancel = 120'000ms;

int answerWithStack(Association& assoc, Transaction& transaction, const ResultCode& code) {
  return result(assoc, transaction, code, withStack(newAnswer()));
}

void endMonitor(const Association& assoc, Transaction& monitor) {
  invalidateMonitor(assoc, monitor);
  stateOf(monitor) = State::None;
}

int cancelMonitor(Association& assoc, Transaction& monitor, const Element&) {
  endMonitor(assoc, monitor);
  stoplisten(assoc, monitor);
  monitor.restartTimer(kLingerAfterCancel, TimerKind::Linger);
  dropParkedRequest(assoc, monitor);
  // Its own start, answered or not, no longer keeps the session.
  const int code = monitor.reported ? 0 : result(assoc, monitor, "Canceled");
  leaveSession(assoc, monitor);
  return code;
}

int openSessionFor(Association& assoc, Transaction& monitor, const Element& parameters) {
  const int code = attach(assoc, monitor, monitorCalls, parameters);
  if (code < 0) {
    endMonitor(assoc, monitor);
    monitor.stopTimer();
  }
  return code;
}

std::optional<Wake> confirmMonitor(const Association& assoc, Transaction& transaction, const Element& response,
                                   const std::string& id) {
  const auto former_id = std::exchange(monitorIdOf(transaction), id);
  if (former_id && former_id != id) transaction.fields<Monitor>().pending_monitor_stop = former_id;
  stateOf(transaction) = State::MonitorActive;
  return noteMonitorAlive(assoc, transaction, response);
}

// What happened while nobody listened comes first, when the server can tell.
void catchUp(Association& assoc, Transaction& monitor) {
  if (const auto request = newSnapshotRequest(assoc, monitor)) {
    submit(assoc, monitor, request);
  } else {
    submit_pending_requests(assoc, monitor);
  }
}

// A monitor that runs again after a failure was its result reports as after a recovery: the client has had its result.
int reportStart(Association& assoc, Transaction& monitor, TextView id, const std::optional<Wake>& wake) {
  const bool has_told = std::exchange(monitor.reported, true) || monitor.hasResult();
  const auto report = has_told ? newInformation() : newAnswer();
  append_wake_info(report, wake);
  report.appendText("monitorCrossRefID", id.value_or(""));
  if (has_told) return progress(assoc, monitor, "MonitorActive", withStack(report));
  return result(assoc, monitor, 0, withStack(report));
}

// A monitor that the server has refused has no record until it starts again.
Transaction* findRunningMonitor(const Association& assoc, std::string_view device) {
  for (auto* candidate : assoc.listTransactions()) {
    if (isRunningDeviceMonitor(*candidate) && candidate->fields<Monitor>().monitor_uri == device) return candidate;
  }
  return nullptr;
}

}  // namespace

int monitorCalls(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto uri = filledText(parameters, "monitorUri");
  if (!uri) return answerWithStack(assoc, transaction, kMandatoryParameterMissing);
  const auto device = normalizeDeviceURI(assoc, *uri);
  apply_defaults(assoc);

  transaction.stack = kCstaStack;
  transaction.on_cancel = cancelMonitor;
  transaction.on_timer = MonitorStartTimeout;
  transaction.fields<Monitor>().monitor_uri = device;
  stateOf(transaction) = State::MonitorStartRequested;
  storeMonitor(assoc, transaction);
  const auto timeout = armStartTimeout(assoc, transaction);
  if (!sessionOpen(assoc)) return openSessionFor(assoc, transaction, parameters);

  const auto request = newMonitorStartRequest(device);
  if (const int code = submit(assoc, transaction, request); code < 0) {
    // The start time-out deals with this, when there is one.
    return timeout ? 0 : handleLoss(assoc, transaction, lossFromCode(assoc, code));
  }
  listen(assoc, transaction, request);
  return 0;
}

int MonitorStartResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!checkCstaMonitor(assoc, transaction, "MonitorStartResponse")) return 0;
  if (stateOf(transaction) != State::MonitorStartRequested) {
    assoc.warn("sipcsta.MonitorStartResponse: ignored in state ", nameOf(stateOf(transaction)));
    return 0;
  }
  const auto id = filledText(response, "monitorCrossRefID");
  if (!id) {
    return placesCall(transaction) ? giveUp(assoc, transaction, kResultMissing)
                                   : reportStart(assoc, transaction, id, std::nullopt);
  }

  const auto wake = confirmMonitor(assoc, transaction, response, *id);
  if (placesCall(transaction)) {
    const Handler operation = transaction.method == "makeCall" ? makeCall : consultationCall;
    return resume(assoc, transaction, operation, transaction.fields<Call>().call_parameters);
  }
  storeMonitor(assoc, transaction, id);
  catchUp(assoc, transaction);
  return reportStart(assoc, transaction, id, wake);
}

int stopMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto uri = filledText(parameters, "monitorUri");
  if (!uri) return answerWithStack(assoc, transaction, kMandatoryParameterMissing);
  const auto device = normalizeDeviceURI(assoc, *uri);
  const auto record = findMonitorRecord(assoc, device);
  const auto* monitor = monitorOf(assoc, record);
  if (monitor == nullptr) monitor = findRunningMonitor(assoc, device);

  const auto id = record.getChildText("monitorCrossRefID");
  const bool server_will_answer = id && stopMonitorId(assoc, transaction, id) >= 0;
  if (monitor != nullptr) assoc.cancel(monitor->ID);
  return server_will_answer ? 0 : answerWithStack(assoc, transaction, 0);
}

int MonitorStopResponse(Association& assoc, Transaction& transaction, const Element&) {
  if (transaction.method == "stopMonitor") answerWithStack(assoc, transaction, 0);
  leaveSession(assoc, transaction);
  return 0;
}

Element newMonitorStartRequest(std::string_view device) {
  const bool has_scheme = device.starts_with("sip:") || device.starts_with("sips:");
  const auto object = newElement("deviceObject", concat(has_scheme ? "" : "sip:", device));
  return newRequest("MonitorStart", {newElement("monitorObject", {object}), newElement("monitorType", "device")});
}

Element newMonitorStopRequest(std::string_view cross_ref_id) {
  return newRequest("MonitorStop", {newElement("monitorCrossRefID", cross_ref_id)});
}

int stopMonitorId(Association& assoc, Transaction& transaction, TextView cross_ref_id) {
  if (!cross_ref_id) return 0;
  const auto request = newMonitorStopRequest(*cross_ref_id);
  invalidateMonitor(assoc, transaction, cross_ref_id);
  monitorIdOf(transaction).reset();  // Last, since `cross_ref_id` may be a view of it.
  return submit(assoc, transaction, request);
}

}  // namespace pal::sipcsta
