#include "main/rest_core/set_cookie.hpp"

#include <algorithm>
#include <string>

#include "main/rest_core/cookie_jar.hpp"
#include "main/rest_core/credentials.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::int64_t kGraceSeconds = 60;
constexpr auto kMonths = std::to_array<std::string_view>(
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});

bool isNameCharacter(char c) { return isLetterOrDigit(c) || c == '_' || c == '-'; }
bool isPathCharacter(char c) { return c != ';' && !isSpace(c) && !isControl(c); }
bool isDomainCharacter(char c) { return isLetterOrDigit(c) || c == '.'; }
bool isTimeCharacter(char c) { return isDigit(c) || c == ':'; }

// What follows the first occurrence of an attribute's name, whose capitals may also be small letters.
TextView afterAttribute(std::string_view attributes, std::string_view name) {
  const auto found = std::ranges::search(attributes, name, [](char written, char wanted) {
    return written == wanted || (isUpper(wanted) && written == wanted - 'A' + 'a');
  });
  if (found.empty()) return std::nullopt;
  return std::string_view(found.end(), attributes.end());
}

TextView attributeValue(std::string_view attributes, std::string_view name, bool (*accepts)(char)) {
  const auto value = leadingRun(afterAttribute(attributes, name).value_or(""), accepts);
  return value.empty() ? TextView() : value;
}

// Takes a run of characters, and one of `separators` behind it, off the front. Without that it leaves nothing.
std::string_view takeField(std::string_view& text, bool (*accepts)(char), std::string_view separators) {
  const auto field = leadingRun(text, accepts);
  text = containsAnyOf(text.substr(field.size(), 1), separators) ? text.substr(field.size() + 1) : "";
  return field;
}

// "Wed, 21-Oct-26 07:28:00 GMT" becomes "2026-10-21T07:28:00Z". Any other form gives a text that is no date.
std::string isoDateOf(std::string_view expires) {
  expires.remove_prefix(std::min(expires.find_first_of(kDigits), expires.size()));
  const auto day = takeField(expires, isDigit, "- ");
  const auto word = takeField(expires, isLetterOrDigit, "- ");
  const auto year = takeField(expires, isDigit, " ");

  const auto position = std::ranges::find(kMonths, word) - kMonths.begin() + 1;
  const auto month = position > 12 ? std::string(word) : concat(position < 10 ? "0" : "", position);
  return concat(year.size() == 2 ? "20" : "", year, '-', month, '-', day, 'T', leadingRun(expires, isTimeCharacter),
                'Z');
}

// Counted in whole steps of ten seconds. Less than one step expires at once.
Instant expiryAfter(Instant now, std::int64_t seconds) {
  constexpr Instant kStep = 10'000;
  if (seconds < 10) return now;
  return std::min(saturatingMultiply(saturatingAdd(now / kStep, seconds / 10), kStep), kLastInstant);
}

void storeExpiry(const Association& assoc, const Element& entry, std::string_view attributes) {
  const auto max_age_digits = attributeValue(attributes, "Max-Age=", isDigit);
  auto max_age = startsWith(max_age_digits, "0") ? 0 : parseSaturating(max_age_digits).value_or(0);

  const auto date = isoDateOf(afterAttribute(attributes, "Expires=").value_or(""));
  if (const auto instant = parseIsoDate(date)) {
    entry.replaceText("expiresOn", date);
    entry.replaceText("expiresOnMillis", std::max<Instant>(*instant, 0));
    if (!is_expired_cookie(assoc, entry)) return;
    if (max_age == 0) max_age = kGraceSeconds;
  }
  if (max_age > 0) {
    const auto expiry = expiryAfter(assoc.now(), max_age);
    entry.replaceChild(newDateElement("expiresOn", expiry));
    entry.replaceText("expiresOnMillis", expiry);
  }
}

// The run of name characters directly before the first "=".
std::string_view cookieNameOf(std::string_view header) {
  const auto head = before(header, "=");
  return {std::ranges::find_if_not(head.rbegin(), head.rend(), isNameCharacter).base(), head.end()};
}

// A value that no request can carry, or that is longer than a client must keep, is not kept.
bool isKept(const Association& assoc, std::string_view name, std::string_view value, std::string_view attributes) {
  if (!isSendableCookie(name, value)) {
    assoc.warn("storeHttpCookie: ", name, " cannot go into a request and is not stored");
    return false;
  }
  if (name.size() + value.size() + attributes.size() > CookieJar::kLongestCookie) {
    assoc.warn("storeHttpCookie: ", name, " is longer than ", CookieJar::kLongestCookie, " bytes and is not stored");
    return false;
  }
  const auto path = attributeValue(attributes, "Path=", isPathCharacter);
  if (longerThan(path, 4) && !contains(path, "SIPManagement")) {
    assoc.warn("storeHttpCookie: ", name, " is for the path ", path, " and is not stored");
    return false;
  }
  return true;
}

void store(Association& assoc, CookieJar& jar, std::string_view name, std::string_view value, TextView attributes) {
  const auto text = attributes.value_or("");
  if (!isKept(assoc, name, value, text)) return;
  const auto entry = jar.entryOf(name);
  entry.replaceText("token", value);
  storeExpiry(assoc, entry, text);
  entry.replaceText("domain", attributeValue(text, "Domain=", isDomainCharacter));
  entry.replaceText("path", attributeValue(text, "Path=", isPathCharacter));
  if (afterAttribute(text, "Secure")) entry.replaceText("secure", "true");
  if (afterAttribute(text, "HttpOnly")) entry.replaceText("httponly", "true");
  jar.set(name);
}

}  // namespace

int on_set_cookie(Association& assoc, Transaction&, const Element& cookies) {
  CookieJar jar(assoc);
  for (const auto& cookie : cookies.children("cookie")) {
    const auto header = cookie.textView();
    const auto name = cookieNameOf(header);
    const auto rest = after(header, "=");
    if (!rest || name.empty()) {
      assoc.error("on_set_cookie: no cookie name");
      continue;
    }
    assoc.debug("on_set_cookie: ", name);
    store(assoc, jar, name, before(*rest, ";"), after(header, ";"));
  }
  jar.persist();
  return 0;
}

void storeHttpCookie(Association& assoc, std::string_view name, std::string_view value, TextView attributes) {
  CookieJar jar(assoc);
  store(assoc, jar, name, value, attributes);
  jar.persist();
}

}  // namespace pal::velmor_ostrel
