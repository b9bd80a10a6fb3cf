#include "main/rest_core/collaboration.hpp"

#include "main/rest_core/credentials.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/rest_urls.hpp"
#include "main/rest_core/server_time.hpp"
#include "main/rest_core/set_cookie.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kSessionStore = "collabMeetings";
constexpr std::string_view kSessionCookie = "JSESSIONID";

Path authPath(std::string_view key, std::string_view value, TextView passphrase) {
  return Path("collaboration/auth")
      .query(key, value)
      .query("passphrase", nonEmpty(passphrase) ? passphrase : TextView());
}

int querySessionWithUniqueName(Association& assoc, Transaction& transaction, std::string_view name,
                               TextView passphrase) {
  const auto request = collab_rest_request(assoc, Method::Get, authPath("uniqueName", name, passphrase));
  return sendPlain(assoc, transaction, request, queryConferenceSessionResponse);
}

void completeSession(const Element& session) {
  if (!memberText(session, "meetingId")) session.replaceText("meetingId", memberText(session, "meetingDataId"));
  if (!memberText(session, "sessionKey")) session.replaceText("sessionKey", memberText(session, "session"));
  if (containsAnyOf(session.getChildText("created"), "123456789")) replaceModifiedMillis(session, "created");
}

void adoptWebSession(Association& assoc, const Element& session) {
  const auto id = memberText(session, "jSessionId");
  if (!id || getHttpCookieValue(assoc, kSessionCookie)) return;
  assoc.warn("taking the ", kSessionCookie, " cookie from the conference session");
  storeHttpCookie(assoc, kSessionCookie, *id);
}

}  // namespace

Text webSessionId(const Association& assoc, TextView session_key) {
  return firstPresent(memberText(getConferenceSession(assoc, session_key), "jSessionId"),
                      getHttpCookieValue(assoc, kSessionCookie));
}

Element collab_rest_request(const Association& assoc, Method method, Path path, TextView session_key) {
  const auto web_session = webSessionId(assoc, session_key);
  auto request = rest_request(assoc, method, path.query("jsessionid", web_session));

  useInterface(assoc, request, "/collabcontrol/rest/v1");
  if (session_key) appendHeader(request, concat("X-CollabSession: ", session_key));
  if (web_session) appendHeader(request, concat("Cookie: ", kSessionCookie, '=', web_session));
  return request;
}

int query_plenvo_session(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto identification = parameters.getChild("identification");
  const auto token = identification.getChildText("meetingToken");
  const auto meeting = firstPresent(token, identification.getChildText("meetingUniqueName"));
  if (!meeting || !assoc.hasChild("server", "restServer")) {
    return result(assoc, transaction, kMandatoryParameterMissing);
  }

  normalizeRestURLs(assoc);
  transaction.parameters = parameters;
  const auto passphrase =
      firstPresent(identification.getChildText("passphrase"), identification.getChildText("password"));
  return token ? querySessionWithToken(assoc, transaction, *meeting, passphrase)
               : querySessionWithUniqueName(assoc, transaction, *meeting, passphrase);
}

int querySessionWithToken(Association& assoc, Transaction& transaction, std::string_view token, TextView passphrase) {
  const auto kept_passphrase = transaction.parameters.getChild("passphrase");
  const auto path = authPath("token", token, kept_passphrase ? kept_passphrase.textView() : passphrase);
  const auto request = collab_rest_request(assoc, Method::Get, path, token);
  replaceHeader(request, StandardHeader::RequestId, concat("X-CollabAuth: ", token));
  transaction.fields<CollabSessionQuery>().meetingToken = std::string(token);
  return sendPlain(assoc, transaction, request, queryConferenceSessionResponse);
}

int queryConferenceSessionResponse(Association& assoc, Transaction& transaction, const Element& response) {
  auto& query = transaction.fields<CollabSessionQuery>();
  const auto on_collab_session = std::exchange(query.on_collab_session, nullptr);
  const auto on_no_session = std::exchange(query.on_no_session, nullptr);

  const auto session = payloadOf(response);
  if (!session) {
    if (const auto refusal = refusalOf(response)) return result(assoc, transaction, *refusal);
    if (on_no_session != nullptr) return on_no_session(assoc, transaction, response);
    return result(assoc, transaction, 0, newAnswer());
  }

  completeSession(session);
  adoptWebSession(assoc, session);
  storeConferenceSession(assoc, session, query.meetingToken);
  if (on_collab_session != nullptr) return on_collab_session(assoc, transaction, session);

  const auto answer = newAnswer();
  answer.appendChildrenOf(session);
  return result(assoc, transaction, 0, answer);
}

void storeConferenceSession(Association& assoc, const Element& session, TextView meeting_token) {
  const auto id = memberText(session, "meetingDataId");
  if (!id) return;
  const auto entry = session.cloneElement(concat('m', id));
  if (!memberText(entry, "meetingToken")) entry.removeChild("meetingToken");  // A null would hide the query's.
  entry.appendText("meetingToken", meeting_token);

  if (const auto store = assoc.getChild(kSessionStore)) {
    store.replaceChild(entry);
    assoc.makePersistent(kSessionStore, entry.getName());
  } else {
    assoc.storeSection(newElement(kSessionStore, {entry}));
  }
}

Element getConferenceSession(const Association& assoc, TextView name) {
  if (!name) return {};
  const auto store = assoc.getChild(kSessionStore);
  if (auto entry = store.getChild(concat('m', name))) return entry;
  for (const auto& entry : store.children()) {
    for (const auto* key : {"meetingToken", "meetingDataId", "sessionKey"}) {
      if (sameText(memberText(entry, key), name)) return entry;
    }
  }
  return {};
}

Text getConferenceSessionKey(const Association& assoc, TextView name) {
  return memberText(getConferenceSession(assoc, name), "sessionKey");
}

}  // namespace pal::velmor_ostrel
