#include "csta/snapshot.hpp"

#include <set>

#include "csta/addresses.hpp"
#include "csta/call_end.hpp"
#include "csta/call_events.hpp"
#include "csta/call_store.hpp"
#include "csta/elements.hpp"
#include "csta/event_translation.hpp"
#include "csta/fields.hpp"
#include "csta/monitor_records.hpp"
#include "csta/parked_requests.hpp"
#include "csta/section.hpp"
#include "csta/supervision.hpp"

namespace pal::sipcsta {
namespace {

void indicateClearedCall(Association& assoc, Transaction& monitor, const Element& entry) {
  const auto call_id = entry.getChildText("callID");
  assoc.info("indicateClearedCall: ", call_id, " is gone");
  progress(assoc, monitor, "ConnectionCleared", withStack(entry.cloneElement("information")));
  endCall(assoc, call_id, {.cause = "snapshot", .reported_by = &monitor});
}

// This device's snapshot says nothing about the calls that another monitor looks after.
bool belongsToOtherMonitor(const Association& assoc, Transaction& monitor, TextView device) {
  return !isSameDevice(assoc, device, monitor.fields<Monitor>().monitor_uri) && isMonitored(assoc, device);
}

void indicateClearedCalls(Association& assoc, Transaction& monitor, const Element& snapshot) {
  std::set<Text> listed;
  for (const auto& entry : snapshot.children()) listed.insert(entry.getChildText("connectionIdentifier", "callID"));

  for (const auto& entry : assoc.getChild("csta", "calls").children()) {
    const auto call_id = entry.getChildText("callID");
    const auto device = entry.getChildText("deviceID");
    if (!call_id || !device) continue;
    if (listed.contains(call_id)) {
      assoc.info("indicateClearedCall: ", call_id, " still exists");
    } else if (!belongsToOtherMonitor(assoc, monitor, device)) {
      indicateClearedCall(assoc, monitor, entry);
    }
  }
}

// Nothing for a call in a state that the client could do nothing with.
TextView progressNameFor(std::string_view state, const Element& entry) {
  if (state == "connected" || state == "callEstablished") return "Established";
  const bool answerable = containsTrue(entry.getChildText("servicesPermitted", "callControlServices", "answerCall"));
  if ((state == "alerting" || state == "callDelivered") && answerable) return "IncomingCall";
  return std::nullopt;
}

// A snapshot names neither the other party nor who called whom.
Element newUnknownCallReport(const Association& assoc, std::string_view call_id, std::string_view device) {
  const auto report = newConnection("information", call_id, device);
  report.appendText("originatingUri", kAnonymousAddress);
  sipcsta::replace_uri_and_number(assoc, report, "destination", device);
  report.appendText("cause", "snapshot");
  report.appendText("callDirection", kInbound);
  report.appendCopies(findMonitorRecord(assoc, device), {"monitorCrossRefID"});
  return withStack(report);
}

void indicateUnknownCall(Association& assoc, Transaction& monitor, const Element& entry) {
  const auto connection = entry.getChild("connectionIdentifier");
  const auto call_id = filledText(connection, "callID");
  const auto device = firstPresent(filledText(connection, "deviceID"), deviceIn(entry, "endpointDevice"),
                                   monitor.fields<Monitor>().monitor_uri);
  const auto state = firstPresent(entry.getChildText("localCallState", "simpleCallState"),
                                  entry.getChildText("localCallState", "compoundCallState", "localConnectionState"));
  if (!call_id || !device || !state) {
    assoc.warn("indicateUnknownCall: callID or state missing");
  } else if (getCallInfo(assoc, call_id)) {
    assoc.info("indicateUnknownCall: ", call_id, " is known");
  } else if (const auto name = progressNameFor(*state, entry)) {
    const auto report = newUnknownCallReport(assoc, *call_id, *device);
    storeCallID(assoc, report);
    progress(assoc, monitor, *name, report);
  }
}

}  // namespace

Element newSnapshotRequest(const Association& assoc, Transaction& monitor) {
  const auto& device = monitor.fields<Monitor>().monitor_uri;
  if (!device || !supportsSnapshots(assoc)) return {};
  return newRequest("SnapshotDevice", {newElement("snapshotObject", *device)});
}

int SnapshotDeviceResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!checkCstaMonitor(assoc, transaction, "SnapshotDeviceResponse")) return 0;
  if (transaction.on_response == pollMonitoredSystemStatusResponse) {
    pollMonitoredSystemStatusResponse(assoc, transaction, response);
  }
  submit_pending_requests(assoc, transaction);

  if (const auto snapshot = response.getChild("crossRefIDorSnapshotData", "snapshotData")) {
    indicateClearedCalls(assoc, transaction, snapshot);
    for (const auto& entry : snapshot.children()) indicateUnknownCall(assoc, transaction, entry);
  }
  return 0;
}

}  // namespace pal::sipcsta
