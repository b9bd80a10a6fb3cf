#include "main/rest_core/auth_token.hpp"

#include "main/core/stacks.hpp"
#include "main/rest_core/credentials.hpp"
#include "main/rest_core/http_error.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kRefreshInterval = 420'000ms;
constexpr auto kRefreshRetryDelay = 60'000ms;

Path tokenPath(const Association& assoc, const Element& parameters) {
  Path path("user/authToken");
  path.secretQuery("old", parameters.getChildText("oldToken")).query("expiry", parameters.getChildText("expiry"));

  const auto with_cookie = parameters.getChildText("withCookie");
  if (startsTrue(with_cookie)) path.query("cookieEnabled", "true");
  if (startsFalse(with_cookie) || !with_cookie) path.query("cookieEnabled", "false");

  if (startsTrue(assoc.getChildText("collaboration", "directMedia")) &&
      assoc.hasChild("provisioning", provisioningKey(assoc, "TURN_SERVER_USER"))) {
    path.query("turn", "true");
  }
  return path;
}

void takeTurnCredentials(Association& assoc, Transaction& transaction, const Element& turn) {
  const auto provisioning = assoc.getChild("provisioning");
  if (!provisioning || !nonEmpty(turn.getChildText("userName")) || !turn.hasChild("password")) return;
  provisioning.replaceText(provisioningKey(assoc, "TURN_SERVER_USER"), turn.getChildText("userName"));
  provisioning.replaceText(provisioningKey(assoc, "TURN_SERVER_PASSWORD"), turn.getChildText("password"));
  if (const auto* voip = stacks(assoc).voip) voip->updateTurnCredentials(assoc, transaction, turn);
}

void takeToken(Association& assoc, Transaction& transaction, const Element& answer) {
  storeAuthToken(assoc, kAuthCookie, answer);
  if (!rest_path_userid(assoc)) {
    assoc.getChild("identification").appendText("provname", unlessNull(answer.getChild("userId")).getText());
  }
  assoc.gateway().delayRequestsAfter(transaction, parseInstant(answer.getChildText("expiresOnMillis")).value_or(0));
  takeTurnCredentials(assoc, transaction, answer.getChild("turn"));
}

// Only a token takes the place of the stored one. An answer without one, or with one that no request could carry,
// is a renewal that failed.
int refuseTokenAnswer(Association& assoc, Transaction& transaction, const Element& response) {
  assoc.warn("getAuthTokenForUserResponse: the answer of ", transaction.ID, " holds no usable token");
  return HttpErrorResponse(assoc, transaction, newHttpError(failureOf(response)));
}

int getAuthTokenForUserResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = newAnswer();
  answer.appendChildrenOf(contentOf(response));
  if (!isUsableToken(answer.getChildText("token"))) return refuseTokenAnswer(assoc, transaction, response);
  replaceModifiedMillis(answer, "expiresOn");
  replaceModifiedMillis(answer, "createdOn");
  takeToken(assoc, transaction, answer);

  if (resumeParkedRequest(assoc, transaction)) return 0;
  if (const auto step = std::exchange(transaction.fields<AuthTokenStep>().on_auth_token, nullptr)) {
    return step(assoc, transaction, answer);
  }
  if (const auto refusal = bareRefusalOf(response)) return result(assoc, transaction, *refusal);
  return result(assoc, transaction, 0, answer);
}

int onTokenRefreshTimer(Association& assoc, Transaction& transaction, const Element&);

void scheduleRefresh(Transaction& transaction, Duration delay) {
  transaction.on_timer = onTokenRefreshTimer;
  if (!transaction.cancelled()) transaction.restartTimer(delay);
}

int onTokenRefreshError(Association& assoc, Transaction& transaction, const Element&) {
  assoc.warn("Token refresh failed");
  scheduleRefresh(transaction, kRefreshRetryDelay);
  return 0;
}

int onTokenRefreshTimer(Association& assoc, Transaction& transaction, const Element&) {
  transaction.on_http_error = onTokenRefreshError;
  scheduleRefresh(transaction, kRefreshInterval);
  if (trigger_token_cookie_refresh(assoc, transaction) == kNotSent) onTokenRefreshError(assoc, transaction, {});
  return 0;
}

// One last tick follows the cancellation.
int stopTokenRefreshTimer(Association&, Transaction& transaction, const Element&) {
  transaction.on_timer = onTokenRefreshTimer;
  transaction.restartTimer(kRefreshInterval, TimerKind::Linger);
  return 0;
}

}  // namespace

int requestAuthToken(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto request = rest_request(assoc, Method::Get, tokenPath(assoc, parameters));
  transaction.on_response = getAuthTokenForUserResponse;
  if (startsTrue(parameters.getChildText("noExtraAuth"))) return submit(assoc, transaction, request);
  return submit_authenticated(assoc, transaction, request);
}

int getAuthTokenForUser(Association& assoc, Transaction& transaction, const Element& parameters) {
  const int code = requestAuthToken(assoc, transaction, parameters);
  if (code < 0) result(assoc, transaction, notSentError(transaction));
  return code;
}

int setOAuthToken(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto token = parameters.getChildText("accessToken");
  if (!token || token->size() <= 5) return result(assoc, transaction, kMandatoryParameterMissing);
  storeAccessToken(assoc, *token, parameters.getChildText("accessTokenExpires"));
  result(assoc, transaction, 0);
  return requestAuthToken(assoc, transaction, parameters);
}

int trigger_token_cookie_refresh(Association& assoc, Transaction& transaction) {
  if (is_time_to_refresh_bearer_token(assoc)) assoc.warn("the bearer token is about to expire");
  const auto cookie = authCookie(assoc);
  if (!cookie) {
    assoc.debug("no ", kAuthCookie, " to refresh");
    return 0;
  }
  if (is_invalidated_cookie(cookie) || is_time_to_refresh_cookie(assoc, cookie)) {
    return getAuthTokenForUser(assoc, transaction, {});
  }
  assoc.info(kAuthCookie, " stays valid");
  return 0;
}

void startTokenRefreshTimer(Association& assoc, Transaction& transaction) {
  if (!authCookie(assoc) && !assoc.hasChild("identification", "restBearerToken")) return;
  transaction.on_cancel = stopTokenRefreshTimer;
  scheduleRefresh(transaction, kRefreshInterval);
}

}  // namespace pal::velmor_ostrel
