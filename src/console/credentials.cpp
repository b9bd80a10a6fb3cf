#include "console/credentials.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace pal::console {
namespace {

// By their ending: authpassword, turnpwd, adminPin, X-Ostrel-AuthToken, clientSecret, restCookies, sipCredentials,
// Proxy-Authorization. A name in which one of them only begins or stands inside tells something about a credential
// and holds none: accessTokenExpires, tokenId, cookieEnabled, pinned, useSipInfoRequest.
constexpr auto kCredentialWords = std::to_array<std::string_view>(
    {"password", "passphrase", "pwd", "pin", "token", "secret", "cookie", "credential", "authorization"});

// Names that carry a credential without saying so.
constexpr auto kCredentialNames = std::to_array<std::string_view>({
    "X-CollabAuth", "X-CollabSession",
    "sessionKey",    // what X-CollabSession carries
    "session",       // what a conference session's sessionKey is copied from
    "searchString",  // how the branding query carries a meeting token
    "jSessionId",    // what the JSESSIONID cookie carries
});

// Between them stand the parts of provisioning keys and header fields: PWD_desk is the password of one device.
constexpr std::string_view kPartSeparators = "_-";

bool endsWithIgnoreCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && equalsIgnoreCase(text.substr(text.size() - ending.size()), ending);
}

bool endsWithCredentialWord(std::string_view part) {
  const auto singular = endsWithIgnoreCase(part, "s") ? part.substr(0, part.size() - 1) : part;
  return std::ranges::any_of(kCredentialWords, [&](std::string_view word) {
    return endsWithIgnoreCase(part, word) || endsWithIgnoreCase(singular, word);
  });
}

bool hasCredentialPart(std::string_view name) {
  while (true) {
    const auto end = name.find_first_of(kPartSeparators);
    if (endsWithCredentialWord(name.substr(0, end))) return true;
    if (end == std::string_view::npos) return false;
    name.remove_prefix(end + 1);
  }
}

void hide(const Element& value) {
  std::vector<std::string> attributes;
  for (const auto& attribute : value.attributes()) {
    if (!attribute.value.empty()) attributes.push_back(attribute.name);
  }
  for (const auto& name : attributes) value.setAttr(name, kHidden);
  if (value.textView().empty()) return;
  value.setText(kHidden);
  if (!value.hasChildren()) value.setJsonKind(JsonKind::String);
}

void hideCredentials(const Element& json, bool hidden) {
  hidden = hidden || isCredentialName(json.getName());
  if (hidden) hide(json);
  for (const auto& member : json.children()) hideCredentials(member, hidden);
}

}  // namespace

bool isCredentialName(std::string_view name) {
  if (name.starts_with('@')) name.remove_prefix(1);
  return hasCredentialPart(name) || std::ranges::any_of(kCredentialNames, [name](std::string_view known) {
           return equalsIgnoreCase(name, known);
         });
}

std::string withCredentialHidden(std::string_view header_line) {
  const auto field = before(header_line, ":");
  if (field.size() == header_line.size() || !isCredentialName(trim(field))) return std::string(header_line);
  return concat(field, ": ", kHidden);
}

std::string withQueryCredentialsHidden(std::string_view path) {
  const auto resource = before(path, "?");
  if (resource.size() == path.size()) return std::string(path);
  std::string hidden(resource);
  auto query = path.substr(resource.size() + 1);
  char separator = '?';
  while (true) {
    const auto parameter = before(query, "&");
    const auto name = before(parameter, "=");
    const auto value = after(parameter, "=");
    const bool hides = value && !value->empty() && isCredentialName(name);
    hidden += concat(std::exchange(separator, '&'), hides ? concat(name, '=', kHidden) : std::string(parameter));
    if (parameter.size() == query.size()) return hidden;
    query.remove_prefix(parameter.size() + 1);
  }
}

void hideCredentials(const Element& json) { hideCredentials(json, false); }

}  // namespace pal::console
