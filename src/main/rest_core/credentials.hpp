// The tokens and cookies that the identification section holds, and how long they last.
// An expiry that is missing or cannot be read means that the credential never expires.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The name of the authentication token, both as a cookie and as a header.
inline constexpr std::string_view kAuthCookie = "X-Ostrel-AuthToken";

/// One entry for each cookie, with `token` and perhaps `expiresOnMillis`. Both may be absent.
Element cookieStore(const Association& assoc);
Element authCookie(const Association& assoc);

Element ensureCookieStore(Association& assoc);
void persistCookies(Association& assoc);

/// The value, whether or not the cookie has expired.
Text getHttpCookieValue(const Association& assoc, std::string_view name);

/// A value that can go into a header line as it is, which a control character cannot. The authentication token also
/// needs some text: an empty one would take the place of the credential that still serves.
bool isUsableToken(TextView token);
bool isSendableCookie(std::string_view name, std::string_view value);

/// Merges a token answer into the entry of that name. The expiry never moves earlier.
void storeAuthToken(Association& assoc, std::string_view name, const Element& answer);

/// The expiry is an ISO date, milliseconds or seconds. Without one, the stored expiry stays.
void storeAccessToken(Association& assoc, std::string_view token, TextView expiry);
bool isValidAccessToken(const Association& assoc, TextView token, TextView expiry);

/// The bearer token, unless it is too short or has expired.
Text usableBearerToken(const Association& assoc);

/// A credential counts as expired shortly before it is, and is due for renewal a quarter of an hour before.
bool is_expired_cookie(const Association& assoc, const Element& cookie);
bool is_time_to_refresh_cookie(const Association& assoc, const Element& cookie);
bool is_expired_bearer_token(const Association& assoc);
bool is_time_to_refresh_bearer_token(const Association& assoc);

/// The entry has been emptied for a renewal.
bool is_invalidated_cookie(const Element& cookie);

}  // namespace pal::velmor_ostrel
