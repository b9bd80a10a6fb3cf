/*
 * Builds request elements and reads them back. REST and WebSocket requests share the method and
 * path attributes and differ in the element name, which is what isWebSocketRequest tests. Names of
 * secret query parameters gather in one attribute, and header lines sit in numbered children.
 */
#include "pal/host/rest_client.hpp"

#include "host/base64.hpp"

namespace pal {
namespace {

constexpr std::string_view kWebSocketRequest = "websocket";
constexpr std::string_view kSecretQuery = "secretQuery";  // Names of query parameters, with commas between them.

Element newRequest(std::string_view kind, std::string_view method, std::string_view path) {
  auto request = newElement(kind);
  request.setAttr("method", method);
  request.setAttr("path", path);
  return request;
}

}  // namespace

Element newRestRequest(std::string_view method, std::string_view path) { return newRequest("request", method, path); }

Element newWebSocketRequest(std::string_view opcode, std::string_view path) {
  return newRequest(kWebSocketRequest, opcode, path);
}

bool isWebSocketRequest(const Element& request) { return request.getName() == kWebSocketRequest; }
std::string requestMethod(const Element& request) { return request.getAttr("method").value_or(""); }
std::string requestPath(const Element& request) { return request.getAttr("path").value_or(""); }
std::string headerSlot(std::size_t index) { return concat("arg", index); }

// A name must hold no comma, or secretQueryNames would give it back as two.
void markSecretQuery(const Element& request, std::string_view name) {
  const auto marked = request.getAttr(kSecretQuery);
  request.setAttr(kSecretQuery, marked ? concat(*marked, ',', name) : std::string(name));
}

std::vector<std::string> secretQueryNames(const Element& request) {
  std::vector<std::string> names;
  const auto attribute = request.getAttr(kSecretQuery).value_or("");
  auto marked = std::string_view(attribute);
  while (!marked.empty()) {
    const auto name = before(marked, ",");
    names.emplace_back(name);
    // Drops the name and its comma. For "a,b" the first round removes two characters; in the last
    // no comma follows, so the minimum keeps the removal within the text.
    marked.remove_prefix(std::min(marked.size(), name.size() + 1));
  }
  return names;
}

// The count of lines found is the next slot, so reading ends at the first gap: with arg0 and arg2
// only arg0 is returned.
std::vector<std::string> headerLines(const Element& request) {
  std::vector<std::string> lines;
  while (auto line = request.getChildText(headerSlot(lines.size()))) lines.push_back(std::move(*line));
  return lines;
}

std::string RestClient::restauth(const Element& identification) const {
  // provname takes precedence over username when both are there.
  const auto user = firstPresent(identification.getChildText("provname"), identification.getChildText("username"));
  return encodeBase64(concat(user, ':', identification.getChildText("password")));
}

Element RestClient::ssloptions(Transaction&, const Element&) { return {}; }

}  // namespace pal
