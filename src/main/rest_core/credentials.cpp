#include "main/rest_core/credentials.hpp"

#include <algorithm>

namespace pal::velmor_ostrel {
namespace {

constexpr auto kExpiryMargin = 2500ms;
constexpr auto kRefreshMargin = 900'000ms;
constexpr std::size_t kShortestMillisText = 12;

std::optional<Instant> readExpiry(TextView millis) { return isDigits(millis) ? parseSaturating(millis) : std::nullopt; }

bool expiresWithin(const Association& assoc, TextView expiry, Duration margin) {
  const auto instant = readExpiry(expiry);
  return instant && *instant - assoc.now() < margin.count();
}

bool bearerTokenExpiresWithin(const Association& assoc, Duration margin) {
  return assoc.hasChild("identification", "restBearerToken") &&
         expiresWithin(assoc, assoc.getChildText("identification", "restBearerExpires"), margin);
}

Text accessTokenExpiryMillis(TextView expiry) {
  if (const auto instant = parseIsoDate(expiry)) return concat(std::max<Instant>(*instant, 0));
  if (!expiry || !isDigits(expiry)) return std::nullopt;
  return concat(expiry, expiry->size() < kShortestMillisText ? "000" : "");
}

}  // namespace

Element cookieStore(const Association& assoc) { return assoc.getChild("identification", "restCookies"); }
Element authCookie(const Association& assoc) { return cookieStore(assoc).getChild(kAuthCookie); }
Element ensureCookieStore(Association& assoc) { return assoc.ensureChild("identification").ensureChild("restCookies"); }
void persistCookies(Association& assoc) { assoc.makePersistent("identification", "restCookies"); }

Text getHttpCookieValue(const Association& assoc, std::string_view name) {
  return cookieStore(assoc).getChildText(name, "token");
}

bool isUsableToken(TextView token) { return nonEmpty(token) && std::ranges::none_of(*token, isControl); }

bool isSendableCookie(std::string_view name, std::string_view value) {
  return name == kAuthCookie ? isUsableToken(value) : std::ranges::none_of(value, isControl);
}

void storeAuthToken(Association& assoc, std::string_view name, const Element& answer) {
  const auto entry = ensureCookieStore(assoc).ensureChild(name);
  for (const auto& member : answer.children()) {
    const bool is_expiry = member.getName() == "expiresOnMillis";
    if (is_expiry && readExpiry(member.textView()) <= readExpiry(entry.getChildText("expiresOnMillis"))) continue;
    entry.replaceChild(member);
  }
  persistCookies(assoc);
}

void storeAccessToken(Association& assoc, std::string_view token, TextView expiry) {
  const auto identification = assoc.ensureChild("identification");
  const auto millis = accessTokenExpiryMillis(expiry);
  identification.replaceText("accessToken", token);
  identification.replaceText("restBearerToken", token);
  identification.replaceText("accessTokenExpires", millis);
  identification.replaceText("restBearerExpires", millis);
}

bool isValidAccessToken(const Association& assoc, TextView token, TextView expiry) {
  return longerThan(token, 5) && readExpiry(accessTokenExpiryMillis(expiry)) > assoc.now();
}

Text usableBearerToken(const Association& assoc) {
  auto token = assoc.getChildText("identification", "restBearerToken");
  return longerThan(token, 5) && !is_expired_bearer_token(assoc) ? token : std::nullopt;
}

bool is_expired_cookie(const Association& assoc, const Element& cookie) {
  return expiresWithin(assoc, cookie.getChildText("expiresOnMillis"), kExpiryMargin);
}

bool is_time_to_refresh_cookie(const Association& assoc, const Element& cookie) {
  return expiresWithin(assoc, cookie.getChildText("expiresOnMillis"), kRefreshMargin);
}

bool is_expired_bearer_token(const Association& assoc) { return bearerTokenExpiresWithin(assoc, kExpiryMargin); }
bool is_time_to_refresh_bearer_token(const Association& assoc) {
  return bearerTokenExpiresWithin(assoc, kRefreshMargin);
}
bool is_invalidated_cookie(const Element& cookie) { return !cookie.hasChild("token"); }

}  // namespace pal::velmor_ostrel
