/*
 * Translates four kinds of ACD event into reports for a monitor. Each handler checks the members
 * it cannot do without, builds an `information` element under the client's names, and ends in
 * `report`, which adds the server's time and passes it to reportEvent. The `message` is used for
 * that time alone; everything else comes from `event`. An incomplete event is logged and dropped.
 */
#include "rest/call_centre/queue_events.hpp"

#include <algorithm>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/call_centre/agent_states.hpp"
#include "rest/call_centre/call_record.hpp"
#include "rest/monitor_support.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::size_t kShortestTime = 10;
constexpr std::size_t kShortestMillis = 12;

constexpr auto kWaitingStates = std::to_array<std::string_view>({"QUEUED", "OFFERED"});
constexpr auto kLeftQueueStates = std::to_array<std::string_view>(
    {"ABANDONED", "ANSWERED", "OVERFLOW", "RELEASED", "HELD", "RETRIEVED", "TRANSFERRED"});

// The members of an event that its report gives in another form.
constexpr auto kConvertedCallMembers = std::to_array<std::string_view>({"name", "callId", "acdId", "cgNum", "cdNum"});
// The handler writes `state`, `usrId` and `acdId` itself, and `name` is not reported. Without this
// list the loop would add them a second time under the server's names.
constexpr auto kConvertedAgentMembers = std::to_array<std::string_view>({"name", "state", "usrId", "acdId"});

// A call that was answered or transferred has left the queue, so it is reported as cleared there.
// An unknown state becomes the report's name unchanged; the result is then a view of the argument,
// which has to outlive it.
std::string_view progressOfCallState(std::string_view state) {
  if (std::ranges::count(kWaitingStates, state) > 0) return "Queued";
  return std::ranges::count(kLeftQueueStates, state) > 0 ? "ConnectionCleared" : state;
}

// Returns 0, so the caller does not see a dropped event as a failure.
int dropIncompleteEvent(const Association& assoc, std::string_view reason) {
  assoc.error(reason);
  return 0;
}

void appendTime(const Element& information, std::string_view name, TextView time) {
  // The raw milliseconds go in first, because the conversion replaces a member that is already
  // there.
  information.appendText(name, time);
  replace_millis_by_utc(information, name);
}

void appendQueueEventTime(const Element& information, const Element& message) {
  const auto time = message.getChild("time").textView();
  // A time of 10 or 11 characters is taken as seconds: "1700000000" becomes "1700000000000", while
  // a text of 13 digits stays as it is. Anything shorter than 10 characters, or not an instant,
  // gives no `eventServerTime`.
  const auto millis = concat(time, time.size() < kShortestMillis ? "000" : "");
  if (time.size() >= kShortestTime && parseInstant(millis)) appendTime(information, "eventServerTime", millis);
}

void appendEventMember(const Element& information, const Element& member) {
  const auto name = member.getName();
  information.appendChild(member.cloneElement(equalsIgnoreCase(name, "ccId") ? "callCenterId" : name));
  // The original name is safe to use here, as the one member that was renamed, `ccId`, has no
  // "Time" in its name.
  if (contains(name, "Time")) replace_millis_by_utc(information, name);
}

int report(Association& assoc, Transaction& monitor, std::string_view name, const Element& information,
           const Element& message) {
  appendQueueEventTime(information, message);
  return reportEvent(assoc, monitor, name, information);
}

}  // namespace

int indicateQueueCallEvent(Association& assoc, Transaction& monitor, const Element& message, const Element& event) {
  const auto state = memberText(event, "state");
  const auto call_id = memberText(event, "callId");
  const auto queue_id = memberText(event, "acdId");
  if (!state || !call_id || !queue_id) return dropIncompleteEvent(assoc, "state or callID or queueId missing");

  const auto information = newInformation({newElement("callID", *call_id), newElement("deviceID", *queue_id)});
  // Events name the numbers differently from call records, so the parties are filled in here and
  // not by partiesOf. If `cdNum` is absent, the queue id leads to the queue's number.
  writeParties(assoc, information,
               {.calling = memberText(event, "cgNum"), .called = memberText(event, "cdNum"), .queue_id = queue_id});
  // Keeps the server's exact state, since the report's name is coarser: "ABANDONED" and "ANSWERED"
  // both arrive as `ConnectionCleared` and differ only in their cause.
  information.appendText("cause", state);
  information.appendText("callDirection", "INBOUND");
  information.appendText("queueId", queue_id);
  for (const auto& member : event.children()) {
    if (member.getName() == "infoMap") {
      // The contents of `infoMap` are lifted one level, to stand beside the other members.
      information.appendChildrenOf(member);
    } else if (std::ranges::count(kConvertedCallMembers, member.getName()) == 0) {
      information.appendChild(member);
    }
  }
  return report(assoc, monitor, progressOfCallState(*state), information, message);
}

int indicateQueueAgentEvent(Association& assoc, Transaction& monitor, const Element& message, const Element& event) {
  const auto state = memberText(event, "state");
  const auto user_id = memberText(event, "usrId");
  const auto queue_id = memberText(event, "acdId");
  if (!state || !user_id || !queue_id) return dropIncompleteEvent(assoc, "state or userID or queueId missing");

  const auto information =
      newInformation({newElement("userId", *user_id), newElement("queueId", *queue_id), newElement("state", *state)});
  // Reads the `state` that was just put into `information`, so it cannot come earlier.
  replaceAgentStateLabel(assoc, information);
  for (const auto& member : event.children()) {
    if (std::ranges::count(kConvertedAgentMembers, member.getName()) == 0) appendEventMember(information, member);
  }
  return report(assoc, monitor, "AgentStateChanged", information, message);
}

int indicateQueueProvisioningEvent(Association& assoc, Transaction& monitor, const Element& message,
                                   const Element& event) {
  const auto queue_id = memberText(event, "acdId");
  // One of the two ids is enough, because a change may concern a queue or a whole call centre.
  if (!queue_id && !memberText(event, "ccId")) return dropIncompleteEvent(assoc, "centerid and queueId both missing");

  const auto information = newInformation();
  for (const auto& member : event.children()) {
    // Only the queue's id is renamed here; appendEventMember does the same for the call centre's.
    if (equalsIgnoreCase(member.getName(), "acdId")) {
      information.appendChild(member.cloneElement("queueId"));
    } else if (member.getName() != "name") {
      appendEventMember(information, member);
    }
  }
  return report(assoc, monitor, "ProvisioningChanged", information, message);
}

int indicateAcdCallSeenEvent(Association& assoc, Transaction& monitor, const Element& message, const Element& event) {
  const auto start = memberText(event, "startTime");
  const auto queue_id = memberText(event, "acdId");
  if (!start || !memberText(event, "callId") || !queue_id) {
    return dropIncompleteEvent(assoc, "startTime or callID or queueId missing");
  }
  // Starts from a copy of the whole event, which is why `callId` is checked above but not written
  // here. The server's `acdId` and `startTime` remain beside the `queueId` and `startedAt` added
  // below.
  const auto information = event.cloneElement("information");
  information.appendText("queueId", queue_id);
  appendTime(information, "startedAt", start);
  return report(assoc, monitor, "CallSeen", information, message);
}

}  // namespace pal::velmor_ostrel
