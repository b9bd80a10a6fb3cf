#include "main/rest_core/authentication.hpp"

#include "main/rest_core/auth_token.hpp"
#include "main/rest_core/credentials.hpp"
#include "main/rest_core/http_error.hpp"

namespace pal::velmor_ostrel {
namespace {

struct Parking {
  Element non_authenticated_request_to_resume;
  Handler nauthreq_on_response = nullptr;
  Handler nauthreq_on_http_error = nullptr;
  bool abandoned = false;  ///< The renewal is still under way, but nothing waits for it.
  Element emptied_token;   ///< The entry as the renewal found it, for when no new token comes.
};

// Gives the transaction back the handlers that it had when the request was parked.
Element unpark(Transaction& transaction) {
  auto parking = std::exchange(transaction.fields<Parking>(), {});
  transaction.on_response = parking.nauthreq_on_response;
  transaction.on_http_error = parking.nauthreq_on_http_error;
  return parking.non_authenticated_request_to_resume;
}

// An expired token is still the user's credential, and the only one that some accounts have.
void putBackEmptiedToken(Association& assoc, const Parking& parking) {
  if (parking.emptied_token && is_invalidated_cookie(authCookie(assoc))) {
    cookieStore(assoc).replaceChild(parking.emptied_token);
    persistCookies(assoc);
  }
}

Text rest_tokenheader(const Association& assoc) {
  const auto cookie = authCookie(assoc);
  const auto token = cookie.getChildText("token");
  if (!longerThan(token, 5) || is_expired_cookie(assoc, cookie)) return std::nullopt;
  return concat(kAuthCookie, ": ", token);
}

Text rest_cookieheader(const Association& assoc) {
  Text header;
  for (const auto& cookie : cookieStore(assoc).children()) {
    if (is_invalidated_cookie(cookie) || is_expired_cookie(assoc, cookie)) continue;
    header = concat(header ? *header + "; " : "Cookie: ", cookie.getName(), '=', cookie.getChildText("token"));
  }
  return header;
}

// "Retain" tells the host's client to hold the credentials back while the cookie serves.
Text rest_authheader(const Association& assoc, TextView cookie_header) {
  const auto identification = assoc.getChild("identification");
  const auto bearer_token = usableBearerToken(assoc);
  const auto userCredentials = [&] { return assoc.gateway().restauth(identification); };

  if (contains(cookie_header, concat(kAuthCookie, '='))) {
    return concat("Authorization: Retain ", bearer_token ? *bearer_token : userCredentials());
  }
  if (bearer_token) return concat("Authorization: Bearer ", bearer_token);
  if (!identification.hasChild("password")) {
    assoc.warn("rest_authheader: no password");
    return std::nullopt;
  }
  const auto scheme = assoc.getChildText("server", "restAuthMethod").value_or("Basic");
  return concat("Authorization: ", scheme, ' ', userCredentials());
}

// Emptying the cookie keeps other transactions from starting renewals of their own meanwhile.
int parkAndRenew(Association& assoc, Transaction& transaction, const Element& request) {
  transaction.fields<Parking>() = {.non_authenticated_request_to_resume = request,
                                   .nauthreq_on_response = transaction.on_response,
                                   .nauthreq_on_http_error = transaction.on_http_error,
                                   .emptied_token = authCookie(assoc)};
  cookieStore(assoc).replaceChild(newElement(kAuthCookie));
  const int code = requestAuthToken(assoc, transaction, {});
  // A renewal that is refused, or held back from a cancelled transaction, leaves nothing parked.
  if (code < 0) {
    putBackEmptiedToken(assoc, transaction.fields<Parking>());
    unpark(transaction);
  }
  return code;
}

}  // namespace

int submit_authenticated(Association& assoc, Transaction& transaction, const Element& request) {
  if (!parkedRequest(transaction)) {
    if (is_expired_bearer_token(assoc)) assoc.warn("submit_authenticated: the bearer token has expired");
    if (is_expired_cookie(assoc, authCookie(assoc))) return parkAndRenew(assoc, transaction, request);
  }
  return submit_refreshed_auth(assoc, transaction, request);
}

int submit_refreshed_auth(Association& assoc, Transaction& transaction, const Element& request) {
  if (!assoc.gateway().has(Engine::velmor_ostrel)) return submit(assoc, transaction, request);

  const auto token = rest_tokenheader(assoc);
  const auto cookies = rest_cookieheader(assoc);
  const auto authorization = rest_authheader(assoc, cookies);
  if (!authorization && !token && !cookies) {
    const auto error = newHttpError("403 No Valid Credentials");
    isWebSocketRequest(request) ? on_channel_error(assoc, transaction, error)
                                : HttpErrorResponse(assoc, transaction, error);
    return kNoCredentials;
  }
  appendHeader(request, authorization);
  appendHeader(request, token);
  appendHeader(request, cookies);
  return submit(assoc, transaction, request);
}

Element parkedRequest(const Transaction& transaction) {
  const auto* parking = transaction.find<Parking>();
  return parking != nullptr ? parking->non_authenticated_request_to_resume : Element();
}

bool resumeParkedRequest(Association& assoc, Transaction& transaction) {
  if (!parkedRequest(transaction) && !wasAbandoned(transaction)) return false;
  const auto request = unpark(transaction);
  if (!request) return true;
  const int code = submit_refreshed_auth(assoc, transaction, request);
  const bool is_sideline = transaction.hasResult() || transaction.find<SideRequests>() != nullptr;
  if (code == kNotSent && isWebSocketRequest(request)) {
    // Only the channel's error handler can tell the other monitors that wait for it.
    on_channel_error(assoc, transaction, newHttpError(notSentError(transaction)));
  } else if (code == kNotSent && is_sideline) {
    // Only the error handler can tell a monitor that must go on.
    HttpErrorResponse(assoc, transaction, newHttpError(notSentError(transaction)));
  } else if (code == kNotSent) {
    result(assoc, transaction, notSentError(transaction));
  }
  return true;
}

void dropParkedRequest(Association& assoc, Transaction& transaction) {
  auto* parking = transaction.find<Parking>();
  if (parking == nullptr) return;
  putBackEmptiedToken(assoc, *parking);
  *parking = {};
}

void abandonParkedRequest(Transaction& transaction) {
  if (auto* parking = transaction.find<Parking>(); parking != nullptr && parking->non_authenticated_request_to_resume) {
    parking->non_authenticated_request_to_resume = {};
    parking->abandoned = true;
  }
}

bool wasAbandoned(const Transaction& transaction) {
  const auto* parking = transaction.find<Parking>();
  return parking != nullptr && parking->abandoned;
}

}  // namespace pal::velmor_ostrel
