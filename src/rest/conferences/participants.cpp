/*
 * Lists the participants of a conference, reads their pictures, and changes their names and states
 * on the server. The list goes through resolveConferenceSession and so works from a meeting id or
 * token too, while the other operations pass on just the `sessionKey` of their parameters. The
 * operations on a participant's state share treat and differ only in the default word that ends
 * the request path. reformatConfParticipant brings the server's entries into the client's form,
 * for the list as well as for the monitor's participant events.
 */
#include "rest/conferences/participants.hpp"

#include "main/rest_core/operation.hpp"
#include "rest/conferences/session.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

bool isMuted(const Element& participant) {
  return participant.getChildText("audioInfo") == "MUTED" || startsTrue(participant.getChildText("audioBlocked"));
}

// An entry has two video descriptions, so camera and screen can be shared at once: `videoInfo`
// VIDEO with `videoInfo2` SCREEN sets both flags. A video block clears both, whatever the
// descriptions say.
bool shares(const Element& participant, std::string_view picture) {
  return !startsTrue(participant.getChildText("videoBlocked")) &&
         (participant.getChildText("videoInfo") == picture || participant.getChildText("videoInfo2") == picture);
}

void addFlagIfAbsent(const Element& participant, std::string_view name, bool value) {
  // A value that the entry already carries wins over the derived one.
  if (!memberText(participant, name)) participant.replaceText(name, booleanText(value));
}

int queryConferencePartiResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = newAnswer();
  // A single participant comes as `result` itself, recognised by its `uuid`. The response then
  // serves as the list, so that `result` is one of its entries.
  const auto entries = response.hasChild("result", "uuid") ? response : response.getChild("result");
  for (const auto& entry : takeItems(entries)) {
    // Entries without `connected` are left out of the answer, whereas the monitor's event report
    // keeps them.
    if (entry.hasChild("connected")) answer.appendChild(reformatConfParticipant(entry));
  }
  return result(assoc, transaction, 0, answer);
}

int queryParticipantsWithSession(Association& assoc, Transaction& transaction, const Element& session) {
  // The session is absent when the parameters held the key, and resolvedSessionKey then reads it
  // from the parameters kept on the transaction.
  const auto key = resolvedSessionKey(transaction, session);
  const auto request = collab_rest_request(assoc, Method::Get, Path("collaboration/participantList"), key);
  return sendPlain(assoc, transaction, request, queryConferencePartiResponse);
}

int readConferencePictureResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = payloadOf(response).cloneElement("answer");
  // A response without a payload is a success with an empty answer, not a failure.
  if (!answer) return result(assoc, transaction, 0, newAnswer());
  // A `picture` takes the name `pictureData` only if no text is there under that name yet. The
  // empty member is removed first, so that the answer does not end up with two.
  if (const auto picture = answer.getChild("picture"); picture && !memberText(answer, "pictureData")) {
    answer.removeChild("pictureData");
    picture.setName("pictureData");
  }
  if (!memberText(answer, "pictureType")) answer.replaceText("pictureType", "JPEG");
  return result(assoc, transaction, 0, answer);
}

int treat(Association& assoc, Transaction& transaction, const Element& parameters, TextView default_word) {
  // treatConferenceParticipant has no default word, so `operation` is mandatory for it alone.
  const auto word = firstPresent(parameters.getChildText("operation"), default_word);
  if (!word) return result(assoc, transaction, kMandatoryParameterMissing);
  Path path("collaboration/participant");
  // The id is an optional middle segment: id 12 with "block" gives
  // collaboration/participant/12/block, and without an id the path is
  // collaboration/participant/block.
  if (const auto id = parameters.getChildText("participantId")) path.segment(id);
  return sendToConference(assoc, transaction, parameters, Method::Put, path.segment(word), answerChange);
}

}  // namespace

int queryConferenceParticipants(Association& assoc, Transaction& transaction, const Element& parameters) {
  return resolveConferenceSession(assoc, transaction, parameters, queryParticipantsWithSession);
}

int readConferenceParticipantPicture(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto user = parameters.getChildText("userId");
  const auto id = firstPresent(user, parameters.getChildText("participantId"));
  if (!id) return result(assoc, transaction, kMandatoryParameterMissing);
  // `userId` wins when both ids are given, and it also selects the path, so that an id is not
  // looked up as the wrong kind.
  const auto path = Path(user ? "collaboration/user" : "collaboration/participant").segment(id).fixed("picture");
  return sendToConference(assoc, transaction, parameters, Method::Get, path, readConferencePictureResponse);
}

int setConferenceParticipantName(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto name = parameters.getChildText("name");
  const auto key = parameters.getChildText("sessionKey");
  // Unlike the operations through sendToConference, this one insists on the session key before it
  // builds a request.
  if (!name || !key) return result(assoc, transaction, kMandatoryParameterMissing);

  const auto id = parameters.getChildText("participantId");
  const auto path = id ? Path("collaboration/participant").segment(id) : Path("collaboration/participantData");
  const auto request = collab_rest_request(assoc, Method::Put, path, key);
  const auto body = request.appendChild(newJsonObject("data", {newJsonString("name", *name)}));
  // The picture goes along only when the caller gave one, so a plain change of name leaves that
  // member out of the body.
  if (const auto picture = parameters.getChild("pictureData")) {
    body.appendChild(newJsonString("pictureData", picture.textView()));
  }
  return sendPlain(assoc, transaction, request, answerChange);
}

int treatConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, std::nullopt);
}

int muteConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "block");
}

int unmuteConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "unblock");
}

int pinConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "pin");
}

int unpinConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "unpin");
}

int admitConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "join");
}

int dropConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "drop");
}

int requestConferenceAttention(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "raise");
}

int withdrawRequestForAttention(Association& assoc, Transaction& transaction, const Element& parameters) {
  return treat(assoc, transaction, parameters, "unraise");
}

Element reformatConfParticipant(const Element& participant) {
  participant.setName("participant");
  // The original `id` stays in the entry, so a repeated run copies the same value again.
  participant.replaceText("participantId", memberText(participant, "id"));
  addFlagIfAbsent(participant, "muted", isMuted(participant));
  addFlagIfAbsent(participant, "sharingVideo", shares(participant, "VIDEO"));
  addFlagIfAbsent(participant, "sharingScreen", shares(participant, "SCREEN"));
  return participant;
}

}  // namespace pal::velmor_ostrel
