/*
 * Reads meetings and, when asked to, the member list of one after the other before the client gets
 * its answer. The answer under construction lies in the transaction, and the MemberWalk in its
 * fields remembers which meeting the next response belongs to. queryMeeting2 sends a member
 * request and queryMeetingResponse2 takes its response and starts the next, until none can be
 * sent. A single meeting ends in passOnMeeting, which lets another operation go on with it instead
 * of answering.
 */
#include "rest/meetings/meeting_queries.hpp"

#include <map>

#include "main/rest_core/operation.hpp"
#include "rest/lists.hpp"
#include "rest/meetings/meeting_record.hpp"

namespace pal::velmor_ostrel {
namespace {

// Fetches the member list of each meeting of the answer, one after the other.
struct MemberWalk {
  // Set by queryMeetings. It stays false when a meeting is only read again after a change, so that
  // no members are fetched then.
  bool withParticipants = false;
  std::map<Text, Element> meetings;  // By id. Of two with the same id, the later one counts.
  Element awaited;                   // The meeting whose member request is on its way.
};

// Declared ahead because it and queryMeeting2 refer to each other.
int queryMeetingResponse2(Association& assoc, Transaction& transaction, const Element& response);

Element memberRequest(const Association& assoc, TextView meeting_id) {
  return rest_request(assoc, Method::Get, meetingPath(meeting_id).fixed("member"));
}

// False when there is no such meeting, or its request did not go out.
bool queryMeeting2(Association& assoc, Transaction& transaction, const Element& meeting) {
  const auto id = meeting.getChildText("meetingId");
  // This is also how the walk ends: after the last meeting the next sibling is absent and has no
  // id.
  if (!id) return false;
  // Both handlers are in place before the request goes out, and errors come to the same function
  // so that the walk goes on after them.
  transaction.on_response = queryMeetingResponse2;
  transaction.on_http_error = queryMeetingResponse2;
  if (submit_authenticated(assoc, transaction, memberRequest(assoc, id)) < 0) return false;
  auto& walk = transaction.fields<MemberWalk>();
  // Set only once the request is out. After a failed submit nothing is awaited.
  walk.awaited = walk.meetings[id];
  return true;
}

void adoptOwnMembership(const Association& assoc, const Element& meeting) {
  const auto own_id = assoc.getChildText("user", "id");
  Element own;
  // Reads the participants from the meeting itself, so they must have been put there before this
  // call.
  for (const auto& member : meeting.getChild("participants").children()) {
    if (sameText(memberText(member, "userId"), own_id)) own = member;
  }
  const auto token = memberText(own, "token");
  if (token) assoc.debug("queryMeetingResponse2: found a token of the user");
  meeting.replaceText("meetingToken", token);
  meeting.replaceText("meetingUrl", memberText(own, "userUrl"));
}

// Takes HTTP errors too: a meeting whose members cannot be read does not fail the query.
int queryMeetingResponse2(Association& assoc, Transaction& transaction, const Element& response) {
  // Taking the meeting out of the walk makes each response count once; one that comes when nothing
  // is awaited is ignored.
  const auto meeting = std::exchange(transaction.fields<MemberWalk>().awaited, {});
  if (!meeting) return 0;
  // Without a payload the meeting stays as it was, with no participants from this request.
  if (payloadOf(response)) {
    meeting.replaceChild(renamed(recordsAnswer(response, "participant"), "participants"));
    adoptOwnMembership(assoc, meeting);
  }
  if (queryMeeting2(assoc, transaction, meeting.getNextChild())) return 0;
  // The walk is over, and an HTTP error of a later request in this transaction must not come back
  // here.
  transaction.on_http_error = nullptr;
  return passOnMeeting(assoc, transaction, meeting, transaction.answer);
}

bool startMemberWalk(Association& assoc, Transaction& transaction) {
  auto& walk = transaction.fields<MemberWalk>();
  if (!walk.withParticipants) return false;
  // The map holds the answer's own elements and not copies. Participants added through it
  // therefore show up in the answer.
  for (const auto& meeting : transaction.answer.children()) walk.meetings[meeting.getChildText("meetingId")] = meeting;
  return queryMeeting2(assoc, transaction, transaction.answer.getChild("meeting"));
}

int queryUserMeetingsResponse(Association& assoc, Transaction& transaction, const Element& response) {
  transaction.answer = newAnswer();
  for (const auto& entry : takeItems(response.getChild("result"))) {
    // Entries without an id are dropped, as their members could not be asked for.
    if (memberText(entry, "id")) transaction.answer.appendChild(reformatMeetingData(assoc, renamed(entry, "meeting")));
  }
  // Once the walk has started, 0 only says that the work goes on; the result is given when it
  // ends.
  return startMemberWalk(assoc, transaction) ? 0 : result(assoc, transaction, 0, transaction.answer);
}

int queryMeetingParticipantsResponse(Association& assoc, Transaction& transaction, const Element& response) {
  return result(assoc, transaction, 0, recordsAnswer(response, "participant"));
}

}  // namespace

int queryMeetings(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Stored before the request, because the response handlers decide by it whether to walk.
  transaction.fields<MemberWalk>().withParticipants = startsTrue(parameters.getChildText("withParticipants"));
  if (const auto id = parameters.getChildText("meetingId")) {
    return send(assoc, transaction, rest_request(assoc, Method::Get, meetingPath(id)), queryMeetingResponse);
  }
  return send(assoc, transaction, rest_request(assoc, Method::Get, Path("user/meeting")), queryUserMeetingsResponse);
}

int queryMeetingParticipants(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("meetingId");
  if (!id) return result(assoc, transaction, kMandatoryFieldEmpty);
  return send(assoc, transaction, memberRequest(assoc, id), queryMeetingParticipantsResponse);
}

int queryMeetingResponse(Association& assoc, Transaction& transaction, const Element& response) {
  // An answer that an earlier step began is kept, and only its meeting is replaced.
  if (!transaction.answer) transaction.answer = newAnswer();
  const auto meeting = reformatMeetingData(assoc, payloadOf(response).cloneElement("meeting"));
  transaction.answer.replaceChild(meeting);
  return startMemberWalk(assoc, transaction) ? 0 : passOnMeeting(assoc, transaction, meeting, transaction.answer);
}

int passOnMeeting(Association& assoc, Transaction& transaction, const Element& meeting, const Element& answer) {
  // The next step is cleared as it is taken, so it runs once, and another meeting query in the
  // same transaction ends with a result. It gets the meeting alone, while the client gets the
  // whole answer.
  const auto next = std::exchange(transaction.fields<MeetingStep>().on_collab_meeting, nullptr);
  return next != nullptr ? next(assoc, transaction, meeting) : result(assoc, transaction, 0, answer);
}

}  // namespace pal::velmor_ostrel
