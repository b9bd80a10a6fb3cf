#include "rest/conferences/conference.hpp"

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/conferences/session.hpp"
#include "rest/conferences/video_tracks.hpp"
#include "rest/meetings/meeting_queries.hpp"
#include "rest/meetings/meeting_record.hpp"

namespace pal::velmor_ostrel {
namespace {

struct ConferenceQuery {
  Element meetingSession;
  Text sessionKey;
};

Element answerFrom(const Element& response) {
  return firstPresent(payloadOf(response).cloneElement("answer"), newAnswer());
}

int queryConferenceResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto& [known_session, key] = transaction.fields<ConferenceQuery>();
  const auto answer = answerFrom(response);
  const auto meeting = reformatMeetingData(assoc, answer.getChild("meetingData"));
  if (isSetTime(answer.getChildText("created"))) replaceModifiedMillis(answer, "created");
  answer.appendChildrenOf(firstPresent(known_session, getConferenceSession(assoc, memberText(meeting, "id"))));
  answer.replaceText("sessionKey", key);
  return passOnMeeting(assoc, transaction, meeting, answer);
}

int queryConferenceWithSession(Association& assoc, Transaction& transaction, const Element& session) {
  transaction.fields<ConferenceQuery>().meetingSession = session;
  return queryConferenceWithSessKey(assoc, transaction, resolvedSessionKey(transaction, session));
}

int getConferenceVideoChnlsResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = answerFrom(response);
  if (payloadOf(response)) answer.appendChild(formatSfuVideoSources(answer.getChild("sfuVideoSources")));
  return result(assoc, transaction, 0, answer);
}

int createConferenceChatResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = answerFrom(response);
  reformatMeetingData(assoc, answer.getChild("meetingData"));
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryConference(Association& assoc, Transaction& transaction, const Element& parameters) {
  return resolveConferenceSession(assoc, transaction, parameters, queryConferenceWithSession);
}

int setConferenceVideoTrackLayout(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!parameters.hasChild("sessionKey")) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto mode = toUpper(parameters.getChildText("layoutMode").value_or("AUTO"));
  const auto path = Path("collaboration/layout").query("mode", mode);
  return sendToConference(assoc, transaction, parameters, Method::Put, path, answerChange);
}

int getConferenceVideoChannels(Association& assoc, Transaction& transaction, const Element& parameters) {
  const Path path("collaboration/videoEvent");
  return sendToConference(assoc, transaction, parameters, Method::Get, path, getConferenceVideoChnlsResponse);
}

int createConferenceChat(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = Path("collaboration/chat").query("roomId", parameters.getChildText("chatRoomId"));
  return sendToConference(assoc, transaction, parameters, Method::Post, path,
                          unlessRefused<createConferenceChatResponse>);
}

int deleteConference(Association& assoc, Transaction& transaction, const Element& parameters) {
  return sendToConference(assoc, transaction, parameters, Method::Delete, Path("collaboration/meeting"), answerChange);
}

int queryConferenceWithSessKey(Association& assoc, Transaction& transaction, TextView key) {
  transaction.fields<ConferenceQuery>().sessionKey = key;
  const auto request = collab_rest_request(assoc, Method::Get, Path("collaboration/meeting"), key);
  return sendPlain(assoc, transaction, request, queryConferenceResponse);
}

}  // namespace pal::velmor_ostrel
