/*
 * Works out which URLs a request is to try, and with which headers and credentials. `Route::of`
 * builds the whole plan, and each later attempt changes it in place: `moveToNextServer` advances
 * the position, and `releaseRetainedCredentials` swaps a refused token for the credentials held
 * back until then. The position never goes back and the retained credentials are given out once,
 * so the attempts come to an end.
 */
#include "engines/network/route.hpp"

#include <algorithm>
#include <utility>

#include "host/base64.hpp"
#include "pal/host/rest_client.hpp"

namespace pal::network {
namespace {

constexpr std::string_view kAuthToken = "X-Ostrel-AuthToken";

// Reads `key`, then `key2`, `key3` and so on. The first number that is missing ends the list, even
// if later ones exist.
std::vector<std::string> numberedTexts(const Element& server, std::string_view key) {
  std::vector<std::string> texts;
  for (auto url = server.getChild(key); url; url = server.getChild(concat(key, texts.size() + 1))) {
    texts.emplace_back(url.textView());
  }
  return texts;
}

// In the order in which they are tried.
std::vector<std::string> baseUrls(const Element& server, const Element& request) {
  if (isWebSocketRequest(request)) return numberedTexts(server, "wsServerUrl");
  // A request with a URL of its own has no other server to move to.
  if (const auto own = request.getChildText("restServerUrl")) return {*own};

  auto urls = numberedTexts(server, "restServerUrl");
  const auto first = parseNumber(server.getChildText("restServerFirst")).value_or(1);
  // The setting counts from 1: with three URLs and a value of 2, the order becomes 2, 3, 1. A
  // value outside the list leaves the order alone.
  if (first > 1 && first <= std::ssize(urls)) std::ranges::rotate(urls, urls.begin() + (first - 1));
  return urls;
}

// The header does not say what it retains: the bearer token, or what stands for the user's name and password.
Text retainedAuthorization(const Element& association, std::string_view credentials) {
  const auto identification = association.getChild("identification");
  if (identification.getChildText("restBearerToken") == credentials) return concat("Bearer ", credentials);
  if (!identification.hasChild("password")) return std::nullopt;
  return concat(association.getChildText("server", "restAuthMethod").value_or("Basic"), ' ', credentials);
}

// Turns "a=1; X-Ostrel-AuthToken=x; b=2" into "a=1; b=2". The result is empty if the token was the
// only cookie.
std::string withoutAuthToken(std::string_view cookies) {
  std::string kept;
  for (TextView rest = cookies; rest; rest = after(*rest, ";")) {
    const auto cookie = trim(before(*rest, ";"));
    if (before(cookie, "=") != kAuthToken) kept += concat(kept.empty() ? "" : "; ", cookie);
  }
  return kept;
}

}  // namespace

std::optional<Route> Route::of(const Element& association, const Element& request) {
  const auto server = association.getChild("server");
  const auto path = isWebSocketRequest(request) ? std::string() : requestPath(request);
  Route route;
  for (const auto& base : baseUrls(server, request)) {
    // A URL that cannot be used is left out, and the others are still tried.
    if (auto url = joinUrl(base, path)) route.urls_.push_back(std::move(*url));
  }
  if (route.urls_.empty()) return std::nullopt;

  route.checks_certificate_ = !startsFalse(server.getChildText("restServerCert"));
  for (const auto& line : headerLines(request)) {
    auto header = Header::fromLine(line);
    std::string_view credentials = header.value;
    if (!header.is("Authorization")) {
      route.headers_.push_back(std::move(header));
    } else if (takeWord(credentials) == "Retain") {
      // Kept out of the headers, so the first attempt goes without it.
      route.retained_ = retainedAuthorization(association, trim(credentials));
    } else {
      route.authorize(header.value);
    }
  }
  return route;
}

// What follows "Digest" is the name and the password in Base64, as for Basic, and must not be sent as it stands.
void Route::authorize(std::string_view authorization) {
  // Taking the scheme off this view leaves the encoded part, while `authorization` stays whole for
  // the header. Digest credentials that cannot be decoded yield neither a header nor a login.
  auto credentials = authorization;
  if (!containsIgnoreCase(takeWord(credentials), "Digest")) {
    headers_.push_back({"Authorization", std::string(authorization)});
  } else if (const auto login = decodeBase64(credentials)) {
    login_ = Login{std::string(before(*login, ":")), std::string(after(*login, ":").value_or(""))};
  }
}

bool Route::moveToNextServer() {
  // There is at least one URL, as `of` gives no route without any.
  if (position_ + 1 == urls_.size()) return false;
  ++position_;
  return true;
}

// The token that the server has refused stays behind, so that it cannot be refused again.
bool Route::releaseRetainedCredentials() {
  // Emptied on the first call, so a second one returns false.
  const auto authorization = std::exchange(retained_, std::nullopt);
  if (!authorization) return false;
  for (auto& header : headers_) {
    if (header.is("Cookie")) header.value = withoutAuthToken(header.value);
  }
  // A Cookie header that held nothing but the token is empty by now and goes too, as does any
  // other header without a value.
  std::erase_if(headers_, [](const Header& header) { return header.is(kAuthToken) || header.value.empty(); });
  authorize(*authorization);
  return true;
}

}  // namespace pal::network
