/*
 * Finds the collaboration session of a conference from whatever the caller knows: a session key, a
 * room flag, a meeting token or id, or a guest's data. resolveConferenceSession runs the next step
 * at once if a key or stored session is at hand, and otherwise leaves it in `on_collab_session`
 * and starts a query. A query by meeting id fetches the meeting first, for its token and
 * passphrase. A guest's query passes through addDestToCollabSession before the caller's step
 * resumes. These continuations live in the transaction's fields and are set before the request
 * that leads to them.
 */
#include "rest/conferences/session.hpp"

#include "main/dialling/party.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "rest/meetings/meeting_queries.hpp"
#include "rest/meetings/meeting_record.hpp"

namespace pal::velmor_ostrel {
namespace {

struct Room {
  std::string_view parameter;
  std::string_view tag;
};

// The order counts: when both flags are set, `myRoom` is the one that is looked up.
constexpr auto kRooms = std::to_array<Room>({{"myRoom", "myRoomId"}, {"adhoc", "adhocId"}});

// The continuation of the calling operation, while the session is being given its destination.
struct PlenvoQuery {
  Handler resume = nullptr;
};

Element getConferenceSessionFromParams(const Association& assoc, const Element& parameters) {
  // The meeting id is preferred, and the token is used only without it.
  return getConferenceSession(
      assoc, firstPresent(parameters.getChildText("meetingId"), parameters.getChildText("meetingToken")));
}

Text lookupMeetingInFeatures(const Association& assoc, std::string_view tag) {
  for (const auto& feature : assoc.getChild("user", "features").children()) {
    auto id = feature.getChildText("ucCollaborationData", tag);
    // A feature whose id holds no digit is passed over, and the search goes on with the next one.
    if (containsAnyOf(id, kDigits)) return id;
  }
  return std::nullopt;
}

Text requestedRoom(const Association& assoc, const Element& parameters) {
  for (const auto& [parameter, tag] : kRooms) {
    const auto flag = parameters.getChildText(parameter);
    // Any value that does not read as false sets the flag. The first flag that is set decides: if
    // its room is not found, the other is not tried, and queryConferenceSession falls back on the
    // remaining parameters.
    if (!flag || startsFalse(flag)) continue;
    auto id = lookupMeetingInFeatures(assoc, tag);
    if (id) {
      assoc.info("myRoom/adhoc meeting ", id);
    } else {
      assoc.warn("no ", parameter, " meeting found");
    }
    return id;
  }
  return std::nullopt;
}

int querySessionWithKey(Association& assoc, Transaction& transaction, std::string_view key) {
  const auto request = collab_rest_request(assoc, Method::Get, Path("collaboration/auth").query("session", key), key);
  return sendPlain(assoc, transaction, request, queryConferenceSessionResponse);
}

Text passphraseFor(const Element& meeting, std::string_view token) {
  // The passphrase has to belong to the same role as the token, and the admin's pair is compared
  // first. A token that matches neither goes out without a passphrase.
  if (meeting.getChildText("adminToken") == token) return meeting.getChildText("adminPassphrase");
  if (meeting.getChildText("userToken") == token) return meeting.getChildText("userPassphrase");
  return std::nullopt;
}

int querySessionWithMeeting(Association& assoc, Transaction& transaction, const Element& meeting) {
  assoc.debug("querySessionWithMeeting");
  if (!meeting) return result(assoc, transaction, kNoSuchMeeting);
  const auto token = memberText(meeting, "meetingToken");
  if (!token) return result(assoc, transaction, "ENOENT: No meeting token");
  return querySessionWithToken(assoc, transaction, *token, passphraseFor(meeting, *token));
}

int querySessionWithMeetingId(Association& assoc, Transaction& transaction, std::string_view id) {
  transaction.fields<MeetingStep>().on_collab_meeting = querySessionWithMeeting;
  return send(assoc, transaction, rest_request(assoc, Method::Get, meetingPath(id)), queryMeetingResponse);
}

// The session goes through the answer stage a second time, so that it is stored with its destination.
int addDestToCollabSession(Association& assoc, Transaction& transaction, const Element& session) {
  // The destination is nested in `sipCredentials`, and the completed copy gets it as a member of
  // its own. Without one the operation fails, although a session was found.
  const auto destination = memberText(session.getChild("sipCredentials"), "destination");
  if (!destination) return result(assoc, transaction, "ENOENT: No dialinUri for meeting", newAnswer());
  const auto completed = session.cloneElement("result");
  replace_uri_and_number(assoc, completed, "destination", velmor_ostrel::to_canonical(assoc, destination));
  // The caller's step goes back into its slot before the second pass, which would otherwise lead
  // here again. If the caller had none, the slot becomes null and the session itself is the
  // answer.
  transaction.fields<CollabSessionQuery>().on_collab_session = transaction.fields<PlenvoQuery>().resume;
  return queryConferenceSessionResponse(assoc, transaction, newElement("response", {completed}));
}

int querySessionAsGuest(Association& assoc, Transaction& transaction, const Element& parameters) {
  // The parameters get a copy of themselves as their child `identification`, in which the guest's
  // token stands as `meetingToken`.
  const auto identification = parameters.replaceChild(parameters.cloneElement("identification"));
  identification.replaceText("meetingToken", parameters.getChildText("plenvoToken"));
  transaction.fields<PlenvoQuery>().resume =
      std::exchange(transaction.fields<CollabSessionQuery>().on_collab_session, addDestToCollabSession);
  return query_plenvo_session(assoc, transaction, parameters);
}

int failWithoutSession(Association& assoc, Transaction& transaction, const Element& response) {
  return result(assoc, transaction, failureOf(response));
}

}  // namespace

int queryConferenceSession(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto room = requestedRoom(assoc, parameters);
  // A room that was found displaces the token: with `myRoom` set, room 55 and a token given,
  // meeting 55 is queried. A session key still goes before both.
  const auto token = room ? std::nullopt : parameters.getChildText("meetingToken");
  transaction.parameters = parameters;

  if (const auto key = parameters.getChildText("sessionKey")) {
    transaction.fields<CollabSessionQuery>().meetingToken = token;
    return querySessionWithKey(assoc, transaction, *key);
  }
  if (token) return querySessionWithToken(assoc, transaction, *token, parameters.getChildText("passphrase"));
  if (const auto id = firstPresent(room, parameters.getChildText("meetingId"))) {
    return querySessionWithMeetingId(assoc, transaction, *id);
  }
  if (parameters.hasAnyChild({"plenvoToken", "meetingUniqueName"})) {
    return querySessionAsGuest(assoc, transaction, parameters);
  }
  return result(assoc, transaction, kMandatoryParameterMissing);
}

int resolveConferenceSession(Association& assoc, Transaction& transaction, const Element& parameters, Handler next) {
  // Must come first, since `next` may get an absent session and then takes the key from these
  // parameters.
  transaction.parameters = parameters;
  if (parameters.hasChild("sessionKey")) return next(assoc, transaction, {});
  if (const auto stored = getConferenceSessionFromParams(assoc, parameters)) return next(assoc, transaction, stored);
  transaction.fields<CollabSessionQuery>().on_collab_session = next;
  return queryConferenceSession(assoc, transaction, parameters);
}

int requireConferenceSession(Association& assoc, Transaction& transaction, const Element& parameters, Handler next) {
  // This comes into play only when a query is sent. With a key or a stored session, `next` runs
  // without it.
  transaction.fields<CollabSessionQuery>().on_no_session = failWithoutSession;
  return resolveConferenceSession(assoc, transaction, parameters, next);
}

Text resolvedSessionKey(const Transaction& transaction, const Element& session) {
  // A session that is present is used alone: if it has no key, the result is absent and the
  // parameters are not consulted.
  return memberText(firstPresent(session, transaction.parameters), "sessionKey");
}

int sendToConference(Association& assoc, Transaction& transaction, const Element& parameters, Method method,
                     const Path& path, Handler on_response) {
  const auto request = collab_rest_request(assoc, method, path, parameters.getChildText("sessionKey"));
  return sendPlain(assoc, transaction, request, on_response);
}

}  // namespace pal::velmor_ostrel
