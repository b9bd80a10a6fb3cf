#include "console/credentials.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pal::console {
namespace {

enum class Match : std::uint8_t { Whole, Start, End };

struct CredentialName {
  std::string_view name;
  Match match;
};

constexpr auto kCredentialNames = std::to_array<CredentialName>({
    {"Authorization", Match::End},  // Proxy-Authorization too
    {"Cookie", Match::Whole},
    {"token", Match::End},     // X-Ostrel-AuthToken, accessToken, restBearerToken, imToken, meetingToken, ...
    {"password", Match::End},  // authpassword, turnPassword, TURN_SERVER_PASSWORD, ...
    {"passphrase", Match::Whole},
    {"secret", Match::End},
    {"PWD", Match::Whole},
    {"PWD_", Match::Start},  // the password of one device
    {"X-CollabAuth", Match::Whole},
    {"X-CollabSession", Match::Whole},
    {"sessionKey", Match::Whole},  // what X-CollabSession carries
    {"jSessionId", Match::Whole},  // what the JSESSIONID cookie carries
});

bool matches(std::string_view name, const CredentialName& row) {
  if (name.size() < row.name.size()) return false;
  switch (row.match) {
    case Match::Whole: return equalsIgnoreCase(name, row.name);
    case Match::Start: return equalsIgnoreCase(name.substr(0, row.name.size()), row.name);
    case Match::End: return equalsIgnoreCase(name.substr(name.size() - row.name.size()), row.name);
  }
  return false;
}

void hide(const Element& value) {
  if (value.textView().empty()) return;
  value.setText(kHidden);
  value.setJsonKind(JsonKind::String);
}

}  // namespace

bool isCredentialName(std::string_view name) {
  return std::ranges::any_of(kCredentialNames, [name](const CredentialName& row) { return matches(name, row); });
}

std::string withCredentialHidden(std::string_view header_line) {
  const auto field = before(header_line, ":");
  if (field.size() == header_line.size() || !isCredentialName(trim(field))) return std::string(header_line);
  return concat(field, ": ", kHidden);
}

// An element with text and children holds its text under "#text" (see notation.hpp).
void hideCredentials(const Element& json) {
  const bool is_credential = isCredentialName(json.getName());
  for (const auto& member : json.children()) {
    if (is_credential && member.getName() == "#text") hide(member);
    hideCredentials(member);
  }
  if (is_credential && !json.hasChildren()) hide(json);
}

}  // namespace pal::console
