/*
 * Spreads the news that one call is over, then reduces its store entry. endCall works from a copy
 * of the entry: device monitors get a progress report, and each follower gets a cleared event that
 * is built here and run through the handlers for call events, so that state, result and timers
 * change the same way. A lost session skips both and tells the followers of the close instead.
 */
#include "csta/call_end.hpp"

#include "csta/call_events.hpp"
#include "csta/call_store.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/session.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {
namespace {

// A call that the store has forgotten already has been reported by a monitor.
void tellMonitors(Association& assoc, const Element& entry, const CallEnd& end) {
  if (end.reported_by != nullptr || !entry.hasChild("callID")) return;
  const auto device = entry.getChildText("deviceID");
  for (auto* monitor : assoc.listTransactions()) {
    if (!isRunningDeviceMonitor(*monitor) || monitor->fields<Monitor>().monitor_uri != device) continue;
    const auto report = entry.cloneElement("information");
    report.replaceText("cause", end.cause);
    progress(assoc, *monitor, "ConnectionCleared", withStack(report));
  }
}

Element newClearedEvent(const Transaction& follower, TextView call_id, TextView device, const CallEnd& end) {
  const auto* call = follower.find<Call>();
  // The method decides the result of a follower that has none yet: one that clears calls gives
  // kCanceled, another kFailed.
  const auto method = end.method.empty() ? std::string_view(follower.method) : end.method;
  const auto connection = newConnection("droppedConnection", call_id, device);
  // Repeating the monitor id of the follower's last event keeps isDuplicate in call_events.cpp
  // from taking this for a second monitor's copy.
  const auto event = newElement(
      "event", {newElement("method", method), newElement("event", "ConnectionClearedEvent"),
                optionalElement("monitorCrossRefID", call != nullptr ? call->last_event_monid : Text()), connection});
  // A call that an operation of the user cleared was released by the user's device.
  if (!end.method.empty()) {
    event.appendChild(
        newElement("releasingDevice", {connection.getChild("deviceID").cloneElement("deviceIdentifier")}));
  }
  event.appendText("cause", end.cause);
  return event;
}

// One that has seen its call's end already is left alone, and so is one that hears the server's event itself.
bool mustBeTold(const Association& assoc, Transaction& follower, const CallEnd& end) {
  if (stateOf(follower) == State::Disconnected) return false;
  return !(end.heard_by_listeners && isListening(assoc, follower));
}

void tellFollowers(Association& assoc, TextView call_id, TextView device, const CallEnd& end) {
  for (auto* follower : followersOf(assoc, call_id)) {
    if (end.session_lost) {
      tellOfClose(assoc, *follower);
      continue;
    }
    if (!mustBeTold(assoc, *follower, end)) continue;
    const auto event = newClearedEvent(*follower, call_id, device, end);
    const bool answers = follower->method == "answerCall" || follower->method == "acceptTransfer";
    answers ? AnswerCallEvent(assoc, *follower, event) : MakeCallEvent(assoc, *follower, event);
    followWhatItListensFor(assoc, *follower, {});
  }
}

}  // namespace

void endCall(Association& assoc, TextView call_id, const CallEnd& end) {
  if (!call_id) return;
  const auto entry = getCallInfo(assoc, call_id).cloneElement();
  if (!end.session_lost && !end.ahead_of_server) tellMonitors(assoc, entry, end);
  // For a call without entry this is the user's own device.
  const auto device = firstPresent(entry.getChildText("deviceID"), Text(getDeviceId(assoc, call_id)));
  tellFollowers(assoc, call_id, device, end);
  // Last, because the steps above still look the call up. The entry left has no `callID`, so a
  // second end of the same call reports nothing to the monitors.
  invalidateCallInfo(assoc, call_id);
}

}  // namespace pal::sipcsta
