/*
 * Builds REST and WebSocket messages and hands finished REST requests to the gateway. Headers are
 * kept as children in slots numbered from 0, and readers stop at the first missing number, so the
 * numbering must stay free of gaps. The builders do not fail on a bad path but mark the request,
 * and submit refuses it before anything is sent. Callers may change headers up to that point,
 * which is why the checks and the joining of cookies happen there. A refusal is remembered on the
 * transaction, from where notSentError takes its text.
 */
#include "main/rest_core/request.hpp"

#include <algorithm>
#include <vector>

#include "main/rest_core/event_channel.hpp"
#include "pal/host/refusal.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kDefaultApplication = "5e0c7d14-6b2f-4a83-9d51-e7f40b6a2c9d";
constexpr std::string_view kManagementRoot = "/SIPManagement/";
// Carries the finding from rest_request, which has no way to report an error, to reasonToRefuse.
constexpr std::string_view kIncompletePath = "incompletePath";
constexpr std::string_view kCookieName = "Cookie:";

// In the order of Method.
constexpr auto kMethodNames = std::to_array<std::string_view>({"GET", "PUT", "POST", "DELETE"});
constexpr auto kControlOpcodes = std::to_array<std::string_view>({"BINARY", "PING", "PONG", "CLOSE"});

std::string rest_request_id_header(const Association& assoc) { return "X-Ostrel-CLI-REQUEST: " + assoc.newUuid(); }

// Changes to the order of these headers also affect replaceHeader, which finds a header by its
// slot number and not by its name.
Element withStandardHeaders(const Association& assoc, Element request) {
  const auto application = assoc.getChildText("identification", "application");
  appendHeader(request, concat("X-Ostrel-Application: ", application ? *application : kDefaultApplication));
  appendHeader(request, rest_request_id_header(assoc));
  return request;
}

// Encoding lets "." and ".." pass, and a server takes them as steps through its resources.
bool hasDotSegment(std::string_view path) {
  // The query is cut off first, as dots there are harmless to the path. The added slashes let a
  // segment at either end match: "a/%2E%2e" becomes "/a/../" and is found.
  const auto segments = replaceAll(toLower(concat('/', before(path, "?"), '/')), "%2e", ".");
  return contains(segments, "/./") || contains(segments, "/../");
}

// These values may come from anybody's invitation.
bool isUnsafeCollaborationHeader(std::string_view line) {
  return (line.starts_with("X-Collab") || line.starts_with("Cookie: JSESSIONID=")) &&
         std::ranges::any_of(line, isControl);
}

bool isCookieLine(std::string_view line) { return equalsIgnoreCase(line.substr(0, kCookieName.size()), kCookieName); }

std::vector<Element> headerChildren(const Element& request) {
  std::vector<Element> slots;
  while (auto slot = request.getChild(headerSlot(slots.size()))) slots.push_back(std::move(slot));
  return slots;
}

// Each name goes once: the first value stands, which is the one that the request named itself.
void addCookies(std::vector<std::string>& cookies, std::string_view list) {
  while (!list.empty()) {
    const auto cookie = trim(before(list, ";"));
    list = after(list, ";").value_or("");
    // The equals sign belongs to the compared name, so "id=1" does not keep out "idx=2". From
    // "a=1; b=2; a=3" the cookies a=1 and b=2 remain.
    const auto name = concat(before(cookie, "="), '=');
    if (!cookie.empty() && std::ranges::none_of(cookies, [&](const auto& kept) { return kept.starts_with(name); })) {
      cookies.emplace_back(cookie);
    }
  }
}

// HTTP allows a request one Cookie line, and a request may name a cookie of its own besides the stored ones.
void joinCookieLines(const Element& request) {
  auto slots = headerChildren(request);
  const auto is_cookie = [](const Element& slot) { return isCookieLine(slot.textView()); };
  // With one cookie line or none the request is left exactly as it is.
  if (std::ranges::count_if(slots, is_cookie) < 2) return;

  std::vector<std::string> cookies;
  for (const auto& slot : slots) {
    if (is_cookie(slot)) addCookies(cookies, slot.textView().substr(kCookieName.size()));
  }
  std::string joined(kCookieName);
  // A space follows the colon and a semicolon separates the rest, as in "Cookie: a=1; b=2".
  for (const auto& cookie : cookies) joined += concat(joined.size() > kCookieName.size() ? "; " : " ", cookie);

  std::vector<Element> kept;
  bool first = true;
  for (const auto& slot : slots) {
    if (!is_cookie(slot)) {
      kept.push_back(slot);
    } else if (std::exchange(first, false)) {
      // The first cookie slot takes the joined line and keeps its place; the later ones are
      // removed.
      slot.setText(joined);
      kept.push_back(slot);
    } else {
      request.removeChild(slot);
    }
  }
  // Closes the gaps that removal left. If slots 2 and 3 were cookies, the header in 4 moves to 3;
  // otherwise it would lie behind a gap and be overlooked. Going upwards, a header only ever moves
  // to a number that is already free.
  for (std::size_t index = 0; index < kept.size(); ++index) kept[index].setName(headerSlot(index));
}

std::string_view headerName(std::string_view line) { return before(line, ":"); }

// What the request holds that would change its meaning on the wire. Names a part, never a value.
Text reasonToRefuse(const Element& request) {
  // The first reason found is the one reported, so a request with several problems names just one
  // of them.
  if (request.getAttr(kIncompletePath)) return "empty path segment";
  if (hasDotSegment(requestPath(request))) return "dot segment in the path";
  const auto lines = headerLines(request);
  if (const auto line = std::ranges::find_if(lines, breaksHeaderLine); line != lines.end()) {
    return concat("line break in ", headerName(*line));
  }
  if (const auto line = std::ranges::find_if(lines, isUnsafeCollaborationHeader); line != lines.end()) {
    return concat("control character in ", headerName(*line));
  }
  return std::nullopt;
}

}  // namespace

Element rest_request(const Association& assoc, Method method, const Path& path) {
  // The method's numeric value is the index into the table, and at() throws for a value that has
  // no name there.
  const auto name = kMethodNames.at(static_cast<std::size_t>(method));
  auto request = withStandardHeaders(assoc, newRestRequest(name, path.encoded(assoc)));
  if (method == Method::Put || method == Method::Post) {
    appendHeader(request, "Content-Type: application/json; charset=utf-8");
  }
  if (!path.complete()) request.setAttr(kIncompletePath, "true");
  for (const auto& key : path.secretKeys()) markSecretQuery(request, key);
  return request;
}

Element rest_request(const Association& assoc, Method method, const Path& path, const Element& body) {
  auto request = rest_request(assoc, method, path);
  // The body is renamed to "data" whatever it was called before. When nothing was appended, there
  // is nothing to rename.
  if (const auto data = request.appendChild(body)) data.setName("data");
  return request;
}

// Redirects this one request and leaves the configured URL alone. With "host/SIPManagement/v1" and
// the root "/x/" the request goes to "host/x/". A URL without the management part leaves the
// request as it was.
void useInterface(const Association& assoc, const Element& request, std::string_view root) {
  const auto url = assoc.getChild("server", "restServerUrl").textView();
  if (contains(url, kManagementRoot)) request.appendText("restServerUrl", concat(before(url, kManagementRoot), root));
}

Element websocket_request(const Association& assoc, std::string_view path) {
  // A path that equals one of the control opcodes sends that kind of frame; everything else goes
  // out as text.
  const auto opcode = std::ranges::count(kControlOpcodes, path) > 0 ? path : "TEXT";
  auto message = withStandardHeaders(assoc, newWebSocketRequest(opcode, path));
  // The data object has to exist before stampMessage, which puts the id and time into it.
  message.appendChild(newJsonObject("data"));
  stampMessage(assoc, message);
  return message;
}

// Replaces both values instead of adding them, so a message can be stamped again and then carries
// a new id and the current time.
void stampMessage(const Association& assoc, const Element& message) {
  const auto data = message.getChild("data");
  data.replaceChild(newJsonString("id", assoc.newUuid()));
  data.replaceChild(newJsonNumber("time", assoc.now() / 1000));
}

// Takes the first free slot, which is the end of the list as long as the numbering has no gaps.
void appendHeader(const Element& request, TextView line) {
  std::size_t index = 0;
  while (request.hasChild(headerSlot(index))) ++index;
  request.appendText(headerSlot(index), line);
}

void replaceHeader(const Element& request, StandardHeader header, std::string_view line) {
  request.replaceText(headerSlot(static_cast<std::size_t>(header)), line);
}

// Reports no result to the client when it returns kNotSent; that is left to the caller, with the
// text from notSentError.
int submit(Association& assoc, Transaction& transaction, const Element& request) {
  if (!assoc.gateway().has(Engine::velmor_ostrel)) {
    assoc.error("request of ", transaction.method, " ", transaction.ID, " not sent: no HTTP client");
    return kNotSent;
  }
  if (const auto reason = reasonToRefuse(request)) {
    refuse(assoc, transaction, "request", *reason);
    return kNotSent;
  }
  // Joining must follow the checks: isUnsafeCollaborationHeader recognises the session cookie by
  // how its line begins, and a joined line may begin with another cookie.
  joinCookieLines(request);
  assoc.gateway().setServesOthers(transaction, sharesChannel(transaction));
  const int code = assoc.gateway().submitRest(transaction, request);
  // A cancelled request keeps its own code, so a caller that tests for kNotSent does not report it
  // as a failure.
  if (code >= 0 || code == kCancelled) return code;
  assoc.error("request of ", transaction.method, " ", transaction.ID, " not sent: code ", code);
  // The gateway failed here, not a check, so notSentError should give the connection error and no
  // reason left on the transaction.
  clearRefusal(transaction);
  return kNotSent;
}

std::string notSentError(const Transaction& transaction) {
  return refusalOf(transaction).value_or(std::string(kConnectionError));
}

Element newJsonInteger(std::string_view name, std::string_view text) {
  const bool negative = text.starts_with('-');
  const auto digits = text.substr(negative ? 1 : 0);
  // Text that is no integer is kept as a JSON string, so its content is not lost.
  if (!isDigits(digits)) return newJsonString(name, text);
  // JSON allows no leading zeros: "007" becomes 7 and "-05" becomes -5. For "000" the search finds
  // nothing, and the limit keeps the last zero. The digits stay text throughout, so a long number
  // cannot overflow.
  const auto first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  return newJsonNumber(name, concat(negative ? "-" : "", digits.substr(first)));
}

}  // namespace pal::velmor_ostrel
