#include "csta/monitor_events.hpp"

#include <map>
#include <vector>

#include "csta/call_end.hpp"
#include "csta/call_store.hpp"
#include "csta/elements.hpp"
#include "csta/event_translation.hpp"
#include "csta/fields.hpp"
#include "csta/hold_machine.hpp"
#include "csta/supervision.hpp"
#include "main/core/call_reports.hpp"

namespace pal::sipcsta {
namespace {

struct HoldStates {
  std::map<std::string, State, std::less<>> calls;
};

bool reachesDestination(std::string_view name) { return name == "Delivered" || name == "Established"; }

bool isRelated(const Transaction& other, std::string_view call_id, std::string_view progress_name) {
  if (contains(other.method, "Monitor") || contains(other.method, "monitor")) return false;
  if (other.method == "startRecordingCall") {
    const auto* recording = other.find<RecordingCall>();
    return recording != nullptr && recording->recording_callid == call_id;
  }
  if (const auto own_call_id = other.answer.getChildText("callID")) return own_call_id == call_id;
  return other.answer && beginsOutboundCall(progress_name) && placesCall(other);
}

void appendRelatedTransactions(const Association& assoc, std::string_view progress_name, const Element& report) {
  const auto call_id = report.getChildText("callID").value_or("");
  for (const auto* other : assoc.listTransactionsOfCall(call_id, "startRecordingCall")) {
    if (isRelated(*other, call_id, progress_name)) report.appendChild(relatedTransaction(*other));
  }
}

Element newCallAttempt(int index, TextView uri, TextView number) {
  return newElement("callAttempt", {newElement("index", index), optionalElement("destinationUri", uri),
                                    optionalElement("destinationNumber", number)});
}

// A call that rings elsewhere than where it was dialled has been diverted.
void addInboundHistory(const Element& report) {
  const auto called = report.getChildText("destinationUri");
  const auto reached = firstPresent(report.getChildText("alertingUri"), report.getChildText("answeringUri"));
  if (!called || !reached || called == reached) return;
  const auto number = firstPresent(report.getChildText("alertingNumber"), report.getChildText("answeringNumber"));
  report.replaceChild(newElement("history", {newCallAttempt(1, called, report.getChildText("destinationNumber")),
                                             newCallAttempt(2, reached, number)}));
}

// The reports for one event.
class EventReport {
 public:
  EventReport(Association& assoc, Transaction& monitor, const Element& event)
      : assoc_(assoc), monitor_(monitor), event_(event), name_(progressNameOf(event)) {
    copyKeywise(assoc, information_, event, inboundEventTranslations());
    call_id_ = filledText(information_, "callID");
  }

  int send() {
    findDirection();
    const auto named_device = information_.getChildText("deviceID");
    updateCallStore();
    if (name_ == "Transferred") clearTransferredCalls();
    if (name_ == "Diverted" && direction_ == kInbound) clearDivertedCall();
    if (name_ == "Held" || name_ == "Retrieved") applyHold(named_device);
    if (name_ == "ConnectionCleared") forgetCall(call_id_, event_.getChildText("cause").value_or("normalClearing"));
    addDirection();

    const int code = report(name_, information_);
    for (const auto& cleared : cleared_reports_) report("ConnectionCleared", cleared);
    endCalls();
    return code;
  }

 private:
  bool isNewCall() const { return call_id_ && !getCallInfo(assoc_, call_id_); }

  void findDirection() {
    if (!beginsOutboundCall(name_) && isInboundCstaCall(assoc_, monitor_, event_, information_)) {
      direction_ = kInbound;
      if (name_ == "Delivered" && isNewCall() && information_.hasChild("deviceID")) name_ = "IncomingCall";
    } else if (beginsOutboundCall(name_) || isOutboundCstaCall(assoc_, monitor_, event_, information_)) {
      direction_ = kOutbound;
    }
  }

  void updateCallStore() {
    if (name_ == "Originated" || name_ == "IncomingCall") {
      storeCallID(assoc_, information_, direction_);
    } else if (reachesDestination(name_) && isNewCall()) {
      if (direction_ == kOutbound) nameMonitoredDevice();
      storeCallID(assoc_, information_, direction_);
    } else {
      restoreDeviceID(assoc_, information_);
    }
  }

  // For an outbound call these events name the connection of the called party.
  void nameMonitoredDevice() {
    const auto& monitored = monitor_.fields<Monitor>().monitor_uri;
    const auto named = information_.getChildText("deviceID");
    if (named == monitored) return;
    assoc_.warn("MonitorStartEvent: deviceID ", named, " replaced by ", monitored);
    information_.replaceText("deviceID", monitored);
  }

  // The call is over once its reports are out. The transactions that listen hear the server's own event of it, except
  // where the event ends the call only for this device.
  void forgetCall(const Text& call_id, std::string_view cause, bool heard_by_listeners = true) {
    if (!call_id) return;
    monitor_.fields<HoldStates>().calls.erase(*call_id);
    ended_.push_back({*call_id, heard_by_listeners, std::string(cause)});
  }

  void endCalls() {
    for (const auto& [call_id, heard, cause] : ended_) {
      endCall(assoc_, call_id, {.cause = cause, .reported_by = &monitor_, .heard_by_listeners = heard});
    }
  }

  void clearTransferredCalls() {
    const auto device = information_.getChildText("deviceID");
    for (const auto* role : {"primaryOldCall", "secondaryOldCall"}) {
      if (!event_.hasChild(role)) continue;
      const auto old_call_id = event_.getChildText(role, "callID");
      cleared_reports_.push_back(newClearedByTransfer(assoc_, old_call_id, device, device));
      forgetCall(old_call_id, "transfer");
    }
    forgetCall(call_id_, "transfer");
  }

  void clearDivertedCall() {
    const auto cleared = information_.cloneElement();
    if (const auto diverting = cleared.getChildText("divertingUri")) {
      cleared.replaceText("releasingUri", diverting);
      cleared.replaceText("releasingNumber", cleared.getChildText("divertingNumber"));
    } else {
      sipcsta::replace_uri_and_number(assoc_, cleared, "releasing", cleared.getChildText("deviceID"));
    }
    cleared.replaceText("cause", "diversion");
    cleared_reports_.push_back(cleared);
    forgetCall(call_id_, event_.getChildText("cause").value_or("diversion"), false);
  }

  void applyHold(TextView named_device) {
    auto& states = monitor_.fields<HoldStates>().calls;
    const auto known = call_id_ ? states.find(*call_id_) : states.end();
    const auto outcome = hold_retrieve_fsm(assoc_, known != states.end() ? known->second : State::None, event_);
    if (call_id_ && outcome.state != State::None) states[*call_id_] = outcome.state;
    name_ = outcome.progress_name;
    addHoldFields(assoc_, information_, outcome, named_device);
  }

  void addDirection() {
    if (direction_ == kInbound && (name_ == "IncomingCall" || reachesDestination(name_))) {
      information_.replaceText("callDirection", kInbound);
      addInboundHistory(information_);
    } else if (direction_ == kOutbound && (beginsOutboundCall(name_) || reachesDestination(name_))) {
      information_.replaceText("callDirection", kOutbound);
    }
  }

  int report(std::string_view name, const Element& information) {
    if (name != "IncomingCall") appendRelatedTransactions(assoc_, name, information);
    information.replaceText("monitorCrossRefID", event_.getChildText("monitorCrossRefID"));
    return progress(assoc_, monitor_, name, withStack(information));
  }

  Association& assoc_;
  Transaction& monitor_;
  Element event_;
  std::string name_;
  Element information_ = newInformation();
  Text call_id_;
  std::string_view direction_ = kUnknownDirection;
  std::vector<Element> cleared_reports_;  // For the calls that have left the device with this event.
  struct Ended {
    std::string call_id;
    bool heard_by_listeners;
    std::string cause;
  };
  std::vector<Ended> ended_;
};

// The transport passes on the answers that refresh the session, whoever asked, with the session's new expiry.
int reportRefreshedExpiry(Association& assoc, Transaction& monitor, const Element& event) {
  const auto name = event.getChildText("event");
  const bool refreshes = name == "RequestSystemStatusResponse" || name == "SnapshotDeviceResponse";
  const auto wake = nextWake(assoc, event, std::nullopt);
  if (refreshes && wake && monitor.on_timer == pollMonitoredSystemStatus) {
    return reportMonitorActive(assoc, monitor, wake);
  }
  assoc.error("sipcsta.MonitorStartEvent: no monitor id");
  return 0;
}

}  // namespace

int MonitorStartEvent(Association& assoc, Transaction& transaction, const Element& event) {
  if (!checkCstaMonitor(assoc, transaction, "MonitorStartEvent")) return 0;
  const auto id = event.getChildText("monitorCrossRefID");
  if (!id) return reportRefreshedExpiry(assoc, transaction, event);
  if (const auto& own_id = monitorIdOf(transaction); own_id && own_id != id) {
    assoc.debug("sipcsta.MonitorStartEvent: event of monitor ", id, ", not of ", own_id);
    return 0;
  }
  if (!filledText(event, "event")) return 0;

  const auto wake = nextWake(assoc, event, restartPollTimer(assoc, transaction));
  const int code = EventReport(assoc, transaction, event).send();
  if (wake) reportMonitorActive(assoc, transaction, wake);
  return code;
}

}  // namespace pal::sipcsta
