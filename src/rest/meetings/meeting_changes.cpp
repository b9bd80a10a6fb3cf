/*
 * Changes meetings and their members with requests that build on each other. A modification runs
 * in steps: true reset flags go out first, then the meeting is read, the given members are put
 * into it and the whole object is written back, and at last it is read again for the answer. The
 * steps get only the server's response, so they take the client's wishes from the transaction's
 * parameters. Deleting a meeting and changing its members take a single request each.
 */
#include "rest/meetings/meeting_changes.hpp"

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/lists.hpp"
#include "rest/meetings/meeting_queries.hpp"
#include "rest/meetings/meeting_record.hpp"

namespace pal::velmor_ostrel {
namespace {

enum class MemberKind : std::uint8_t {
  String,
  OptionalString,  // An empty value removes the member.
  Boolean,
  Time,  // Also given as <name>Time, which wins.
};

struct ChangeableMember {
  std::string_view name;
  MemberKind kind;
};

// Parameters that are not in this table do not reach the meeting object. The kind decides what an
// empty value does: for a String it is written as an empty text, for an OptionalString it removes
// the member.
constexpr auto kChangeableMembers = std::to_array<ChangeableMember>({
    {"meetingType", MemberKind::String},
    {"planType", MemberKind::String},
    {"name", MemberKind::String},
    {"uniqueName", MemberKind::OptionalString},
    {"start", MemberKind::Time},
    {"end", MemberKind::Time},
    {"videoMode", MemberKind::Boolean},
    {"noAdminMode", MemberKind::String},
    {"dialIn", MemberKind::Boolean},
    {"waitingType", MemberKind::String},
    {"recordName", MemberKind::Boolean},
    {"adminPassphrase", MemberKind::OptionalString},
    {"userPassphrase", MemberKind::OptionalString},
    {"groupName", MemberKind::String},
    {"clientData", MemberKind::OptionalString},
});

Text meetingIdOf(const Transaction& transaction) { return transaction.parameters.getChildText("meetingId"); }
bool isPermanent(const Element& meeting) { return meeting.getChildText("planType") == "PERMANENT"; }
bool isTrueResetFlag(const Element& flag) { return flag.getName().starts_with("reset") && startsTrue(flag.textView()); }

Text timeParameter(const Element& parameters, std::string_view name) {
  return firstPresent(parameters.getChildText(concat(name, "Time")), parameters.getChildText(name));
}

// The plan that the server holds is not known before the first request, so only the given one can excuse an end.
bool hasUnsendableTime(const Element& parameters) {
  return isUnsendableTime(timeParameter(parameters, "start")) ||
         (!isPermanent(parameters) && isUnsendableTime(timeParameter(parameters, "end")));
}

bool asksForMoreThanResets(const Element& parameters) {
  bool more = false;
  // A reset flag that is not true counts as more, since no reset request carries it.
  for (const auto& child : parameters.children()) more |= child.getName() != "meetingId" && !isTrueResetFlag(child);
  return more;
}

// Loops because an element may hold several children of one name.
void removeMember(const Association& assoc, const Element& meeting, std::string_view name) {
  while (meeting.removeChild(name)) assoc.debug("modifyMeeting2: removing ", name);
}

void changeMember(const Association& assoc, const Element& meeting, const ChangeableMember& member,
                  const Element& parameters) {
  const auto& [name, kind] = member;
  const auto value = kind == MemberKind::Time ? timeParameter(parameters, name) : parameters.getChildText(name);
  // A member that the client did not give keeps the value that the server sent.
  if (!value) return;
  if (kind == MemberKind::Time) {
    // A time that does not count as set leaves the server's value alone. The text goes into a JSON
    // integer as it is, which is why modifyMeeting refuses a time that is not digits.
    if (isSetTime(value)) meeting.replaceChild(newJsonInteger(name, *value));
  } else if (kind == MemberKind::Boolean) {
    meeting.replaceChild(newJsonBoolean(name, startsTrue(value)));
  } else if (kind == MemberKind::OptionalString && value->empty()) {
    removeMember(assoc, meeting, name);
  } else {
    meeting.replaceChild(newJsonString(name, *value));
  }
}

int modifyMeetingResponse(Association& assoc, Transaction& transaction, const Element&) {
  return rereadMeeting(assoc, transaction, meetingIdOf(transaction));
}

// The server takes a change only as the whole object.
int modifyMeeting2(Association& assoc, Transaction& transaction, const Element& response) {
  Element meeting;
  for (const auto& candidate : takeRecords(response)) {
    // The response may hold one meeting or a list, and takeRecords handles both. The id is
    // compared in either case, so that no other meeting is written back.
    if (sameText(candidate.getChildText("id"), meetingIdOf(transaction))) meeting = candidate;
  }
  if (!meeting) return result(assoc, transaction, kNoSuchMeeting);

  for (const auto& member : kChangeableMembers) changeMember(assoc, meeting, member, transaction.parameters);
  // Has to come after the loop, so that a planType given with this change counts. A client that
  // sends PERMANENT together with an end passes the time check whatever the end says, and the end
  // is taken out again here.
  if (isPermanent(meeting)) {
    removeMember(assoc, meeting, "end");
    removeMember(assoc, meeting, "endTime");
  }
  const auto request = rest_request(assoc, Method::Put, Path("meeting/change"), meeting);
  return send(assoc, transaction, request, unlessRefused<modifyMeetingResponse>);
}

// Runs either directly or as the handler of the reset request, so it uses no response and takes
// the id from the transaction.
int modifyMeeting1(Association& assoc, Transaction& transaction, const Element&) {
  const auto request = rest_request(assoc, Method::Get, meetingPath(meetingIdOf(transaction)));
  return send(assoc, transaction, request, unlessRefused<modifyMeeting2>);
}

}  // namespace

int modifyMeeting(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("meetingId");
  // Checked before anything is sent, so a bad time cannot leave a meeting with its resets done and
  // the rest refused.
  if (!id || hasUnsendableTime(parameters)) return result(assoc, transaction, kMandatoryParameterMissing);
  // Needed by each later step, and therefore stored before the first request.
  transaction.parameters = parameters;

  auto reset = meetingPath(id).fixed("resetPinOrToken");
  bool resets = false;
  for (const auto& flag : parameters.children()) {
    if (!isTrueResetFlag(flag)) continue;
    // The part of the name after "reset" is the client's, so it is encoded for the query. Several
    // flags travel in one request.
    reset.query(url_encode(assoc, flag.getName()), flag.textView());
    resets = true;
  }
  if (!resets) return modifyMeeting1(assoc, transaction, {});
  // The resets go before the read. The change writes back the whole object, and one read earlier
  // would carry the state from before the reset. With resets alone, the read and the write are
  // left out and the meeting is just read again.
  return send(assoc, transaction, rest_request(assoc, Method::Put, reset),
              asksForMoreThanResets(parameters) ? unlessRefused<modifyMeeting1> : unlessRefused<modifyMeetingResponse>);
}

int deleteMeeting(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("meetingId");
  if (!id) return result(assoc, transaction, kMandatoryFieldEmpty);
  return send(assoc, transaction, rest_request(assoc, Method::Delete, meetingPath(id)), answerChange);
}

int addMeetingParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("meetingId");
  if (!id || !parameters.hasChild("userId")) return result(assoc, transaction, kMandatoryFieldEmpty);
  return send(assoc, transaction, addMemberRequest(assoc, id, parameters), answerChange);
}

int removeMeetingParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("meetingId");
  const auto user = parameters.getChildText("userId");
  if (!id || !user) return result(assoc, transaction, kMandatoryFieldEmpty);
  // Removing a member is a PUT on the meeting's "del" path, not a DELETE, which is used for the
  // meeting itself.
  const auto path = meetingPath(id).fixed("del").segment(user);
  return send(assoc, transaction, rest_request(assoc, Method::Put, path), answerChange);
}

Element addMemberRequest(const Association& assoc, TextView meeting_id, const Element& member) {
  const auto role = member.getChildText("memberRole").value_or("USER");
  // Meeting, user and role all travel in the path; the request has no body.
  const auto path = meetingPath(meeting_id).fixed("add").segment(member.getChildText("userId")).segment(role);
  return rest_request(assoc, Method::Put, path);
}

int rereadMeeting(Association& assoc, Transaction& transaction, TextView meeting_id) {
  const int code = requestResource(assoc, transaction, meetingPath(meeting_id), queryMeetingResponse);
  // A negative code means that no response will come to end the transaction, so it ends here with
  // the answer gathered so far.
  return code < 0 ? result(assoc, transaction, 0, transaction.answer) : code;
}

bool isUnsendableTime(TextView time) { return isSetTime(time) && !isDigits(time); }

}  // namespace pal::velmor_ostrel
