// Server URLs and STUN or TURN URLs, taken apart.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal {

struct UrlParts {
  std::string scheme;
  std::string host;  ///< An IPv6 address comes without its brackets.
  std::string port;  ///< The scheme's default when the URL names none.
  std::string path;  ///< Empty, or beginning with "/".
};

struct TurnUrlParts {
  std::string scheme;
  std::string host;
  std::string port;
  std::string query;  ///< Without its "?".
};

/// A scheme has three to five characters, so "ws" is not recognised. Without one it is "http".
UrlParts split_url(std::string_view url);

/// Without a scheme it is "turn".
TurnUrlParts split_turn_url(std::string_view url);

/// The URL with its scheme and port spelt out.
std::string normalize_turn_url(const Association& assoc, std::string_view url);

}  // namespace pal
