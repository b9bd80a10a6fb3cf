// Getting the server's authentication token, and keeping it fresh.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// On a transaction that asks for the token as a step of its own: takes the next token answer in place of a result.
struct AuthTokenStep {
  Handler on_auth_token = nullptr;
};

/// Sends the token request, and leaves it to the caller to report kNotSent. The parameters `oldToken`, `expiry`,
/// `withCookie` and `noExtraAuth` are all optional.
int requestAuthToken(Association& assoc, Transaction& transaction, const Element& parameters);

/// The same, with the result "ConnectionError" when it cannot be sent. Also a client operation.
int getAuthTokenForUser(Association& assoc, Transaction& transaction, const Element& parameters);

/// The client hands over a new access token, with which the authentication token is then renewed.
int setOAuthToken(Association& assoc, Transaction& transaction, const Element& parameters);

/// Renews the token on this transaction, when it is invalidated or due.
int trigger_token_cookie_refresh(Association& assoc, Transaction& transaction);

/// Makes a finished attach carry the periodic refresh until it is cancelled, when there is a token to refresh.
void startTokenRefreshTimer(Association& assoc, Transaction& transaction);

}  // namespace pal::velmor_ostrel
