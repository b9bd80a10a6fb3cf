/*
 * Creates a meeting with one request, then adds its participants one after the other, and ends by
 * reading the meeting again. scheduleMeeting checks the times and posts the body;
 * scheduleMeetingResponse takes the new id from the answer's location and starts the chain;
 * nextMeetingParticipant is its own response handler and sends at most one request per call. The
 * state between answers lies in the transaction: its parameters, its answer and the Scheduling
 * fields, which must be filled before the chain starts.
 */
#include "rest/meetings/scheduling.hpp"

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/meetings/decimal.hpp"
#include "rest/meetings/meeting_changes.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::uint32_t kDefaultLengthMillis = 1'800'000;
constexpr std::string_view kScheduled = "SCHEDULED";

// Progress of the chain, kept in the transaction so that it outlasts a single call of the response
// handler.
struct Scheduling {
  Text meetingId;
  Element next_participant;  // The first entry of `participants` that has not been looked at.
};

struct Plan {
  std::string type;
  std::string start;
  Text end;
};

// A start and a set end together force SCHEDULED, whatever planType says; an end alone does not. A
// SCHEDULED plan without an end gets one 30 minutes after its start: start 1000000 gives end
// 2800000. Other plans may stay without an end.
Plan planOf(const Association& assoc, const Element& parameters) {
  const auto start = parameters.getChildText("start");
  const auto end = parameters.getChildText("end");
  Plan plan{.type = parameters.getChildText("planType").value_or("PERMANENT"),
            .start = isSetTime(start) ? *start : concat(assoc.now()),
            .end = isSetTime(end) ? end : std::nullopt};
  // Tests the parameter, not plan.start, which is filled in either case and would make an end
  // alone count as a schedule.
  if (start && plan.end) plan.type = kScheduled;
  if (plan.type == kScheduled && !plan.end) plan.end = addToDecimal(plan.start, kDefaultLengthMillis);
  return plan;
}

// An absent or empty text gives an empty Element in place of a number without digits.
Element numberIfFilled(std::string_view name, TextView text) {
  return nonEmpty(text) ? newJsonInteger(name, *text) : Element();
}

Element stringIfFilled(std::string_view name, TextView text) {
  return nonEmpty(text) ? newJsonString(name, *text) : Element();
}

// A groupName that is given goes out even when it is empty; only a missing one is replaced by a
// new UUID. The name falls back to uniqueName.
Element newMeetingBody(const Association& assoc, const Element& parameters) {
  const auto given = [&](std::string_view name) { return parameters.getChildText(name); };
  const auto plan = planOf(assoc, parameters);
  const auto group = given("groupName");
  return newJsonObject("data", {
                                   newJsonString("meetingType", given("meetingType").value_or("TEAM")),
                                   newJsonString("planType", plan.type),
                                   numberIfFilled("userId", assoc.getChildText("user", "id")),
                                   numberIfFilled("siteId", assoc.getChildText("domain", "id")),
                                   stringIfFilled("name", firstPresent(given("name"), given("uniqueName"))),
                                   stringIfFilled("uniqueName", given("uniqueName")),
                                   newJsonInteger("start", plan.start),
                                   numberIfFilled("end", plan.end),
                                   newJsonBoolean("videoMode", startsTrue(given("videoMode").value_or("true"))),
                                   newJsonString("noAdminMode", "TALK"),
                                   newJsonBoolean("dialIn", true),
                                   newJsonString("waitingType", "SILENCE"),
                                   newJsonBoolean("recordName", false),
                                   stringIfFilled("adminPassphrase", given("adminPassphrase")),
                                   stringIfFilled("userPassphrase", given("userPassphrase")),
                                   newJsonString("groupName", group ? *group : assoc.newUuid()),
                                   stringIfFilled("clientData", given("clientData")),
                               });
}

// Takes what follows the last "/meeting/", provided it is all digits: "/rest/meeting/4711" gives
// 4711, while "/rest/meeting/4711/x" gives nothing.
Text meetingIdIn(std::string_view location) {
  constexpr std::string_view kMark = "/meeting/";
  const auto at = location.rfind(kMark);
  if (at == std::string_view::npos) return std::nullopt;
  const auto id = location.substr(at + kMark.size());
  return isDigits(id) ? Text(id) : std::nullopt;
}

int nextMeetingParticipant(Association& assoc, Transaction& transaction, const Element&) {
  auto& [meeting_id, next] = transaction.fields<Scheduling>();
  while (next && !next.hasChild("userId")) next = next.getNextChild();
  if (!next) return rereadMeeting(assoc, transaction, meeting_id);

  // Moves on before sending, so that the response handler finds the next entry and not this one
  // again.
  const auto member = std::exchange(next, next.getNextChild());
  // A member that the server refuses does not undo the meeting, whose id the client must learn: the chain goes on
  // whatever the answer holds. Cancelled, it adds no further participant, and so does not report them as not added.
  transaction.on_response = unlessCancelled<nextMeetingParticipant>;
  const int code = submit_authenticated(assoc, transaction, addMemberRequest(assoc, meeting_id, member));
  // A negative code ends the chain here; the answer passed along still holds the meeting id.
  if (code < 0) result(assoc, transaction, "PARTICIPANTS_NOT_ADDED", transaction.answer);
  return code;
}

int scheduleMeetingResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto id = meetingIdIn(response.getChild("serverLocation").textView());
  // Without an id no participant can be added, so the chain is not started and the answer stays
  // empty.
  if (!id) return result(assoc, transaction, 0, newAnswer());
  transaction.answer = newAnswer({newElement("meetingId", *id)});
  transaction.fields<Scheduling>() = {id, transaction.parameters.getChild("participants").getFirstChild()};
  return nextMeetingParticipant(assoc, transaction, {});
}

}  // namespace

int scheduleMeeting(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (isUnsendableTime(parameters.getChildText("start")) || isUnsendableTime(parameters.getChildText("end"))) {
    return result(assoc, transaction, kMandatoryParameterMissing);
  }
  // Kept for scheduleMeetingResponse, which reads the participants from here.
  transaction.parameters = parameters;
  const auto request =
      rest_request(assoc, Method::Post, Path("meeting/createMeeting"), newMeetingBody(assoc, parameters));
  return send(assoc, transaction, request, unlessCancelled<unlessRefused<scheduleMeetingResponse>>);
}

}  // namespace pal::velmor_ostrel
