#include "console/credentials.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace pal::console {
namespace {

// By their ending: authpassword, turnpwd, adminPin, X-Ostrel-AuthToken, clientSecret, restCookies, sipCredentials,
// Proxy-Authorization, ClientPrivateKey, apiKey. A name in which one of them only begins or stands inside tells
// something about a credential and holds none: accessTokenExpires, tokenId, cookieEnabled, pinned, useSipInfoRequest,
// ClientPrivateKeyFile.
constexpr auto kCredentialWords =
    std::to_array<std::string_view>({"password", "passphrase", "passwd", "pwd", "pin", "token", "secret", "cookie",
                                     "credential", "authorization", "privatekey", "apikey", "secretkey"});

// Names that carry a credential without saying so.
constexpr auto kCredentialNames = std::to_array<std::string_view>({
    "X-CollabAuth", "X-CollabSession",
    "sessionKey",    // what X-CollabSession carries
    "session",       // what a conference session's sessionKey is copied from
    "searchString",  // how the branding query carries a meeting token
    "jSessionId",    // what the JSESSIONID cookie carries
});

// Names that end as a credential's and hold none.
constexpr auto kPlainNames = std::to_array<std::string_view>({
    "withCookie",  // whether a token should come with a cookie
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

// API_KEY and X-Api-Key end as apiKey does.
bool endsWithCredentialWords(std::string_view name) {
  std::string joined(name);
  std::erase_if(joined, [](char c) { return kPartSeparators.find(c) != std::string_view::npos; });
  return endsWithCredentialWord(joined);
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

// A URL in a value ends where the value or a word of it does.
constexpr std::string_view kUrlEnds = " \t\r\n\"'<>";

void hideUrlCredentials(const Element& value) {
  if (contains(value.textView(), "://")) value.setText(withUrlCredentialsHidden(value.textView()));
}

void hideCredentials(const Element& json, bool hidden) {
  hidden = hidden || json.isSecret() || isCredentialName(json.getName());
  if (hidden) {
    hide(json);
  } else {
    hideUrlCredentials(json);
  }
  for (const auto& member : json.children()) hideCredentials(member, hidden);
}

}  // namespace

bool isCredentialName(std::string_view name) {
  if (name.starts_with('@')) name.remove_prefix(1);
  const auto named = [name](std::string_view known) { return equalsIgnoreCase(name, known); };
  if (std::ranges::any_of(kPlainNames, named)) return false;
  return hasCredentialPart(name) || endsWithCredentialWords(name) || std::ranges::any_of(kCredentialNames, named);
}

std::string withCredentialHidden(std::string_view header_line) {
  const auto field = before(header_line, ":");
  if (field.size() == header_line.size() || !isCredentialName(trim(field))) return std::string(header_line);
  return concat(field, ": ", kHidden);
}

std::string withQueryCredentialsHidden(std::string_view path, std::span<const std::string> secret_names) {
  const auto resource = before(path, "?");
  if (resource.size() == path.size()) return std::string(path);
  std::string hidden(resource);
  auto query = path.substr(resource.size() + 1);
  char separator = '?';
  while (true) {
    const auto parameter = before(query, "&");
    const auto name = before(parameter, "=");
    const auto value = after(parameter, "=");
    const bool hides =
        value && !value->empty() && (isCredentialName(name) || std::ranges::count(secret_names, name) > 0);
    hidden += concat(std::exchange(separator, '&'), hides ? concat(name, '=', kHidden) : std::string(parameter));
    if (parameter.size() == query.size()) return hidden;
    query.remove_prefix(parameter.size() + 1);
  }
}

std::string withUrlCredentialsHidden(std::string_view text) {
  std::string hidden;
  while (true) {
    const auto mark = text.find("://");
    if (mark == std::string_view::npos) return hidden += text;
    auto scheme_start = mark;
    while (scheme_start > 0 && (isLetterOrDigit(text[scheme_start - 1]) ||
                                std::string_view("+-.").find(text[scheme_start - 1]) != std::string_view::npos)) {
      --scheme_start;
    }
    const auto end = std::min(text.find_first_of(kUrlEnds, mark), text.size());
    hidden += text.substr(0, mark + 3);
    if (scheme_start == mark) {
      text.remove_prefix(mark + 3);
      continue;
    }
    auto rest = text.substr(mark + 3, end - mark - 3);
    const auto authority = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      hidden += concat(kHidden, '@');
      rest.remove_prefix(at + 1);
    }
    const auto fragment = rest.find('#');
    hidden += withQueryCredentialsHidden(rest.substr(0, fragment));
    if (fragment != std::string_view::npos) {
      // A fragment may carry parameters as a query does.
      hidden += concat('#', withQueryCredentialsHidden(concat('?', rest.substr(fragment + 1))).substr(1));
    }
    text.remove_prefix(end);
  }
}

void hideCredentials(const Element& json) { hideCredentials(json, false); }

}  // namespace pal::console
