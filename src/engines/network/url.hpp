// A server's URL, checked and taken apart by the parser that will also connect to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pal::network {

struct Url {
  std::string scheme;     ///< "http" or "https", which also stand for "ws" and "wss".
  std::string host;       ///< An IPv6 address comes without its brackets.
  std::string authority;  ///< The host and the port, as in a Host header.
  std::string target;     ///< The path and the query.

  std::string text() const { return scheme + "://" + authority + target; }
};

/// `path` is already encoded, and may be empty. Nothing for a malformed URL, or one of another scheme or none.
std::optional<Url> joinUrl(std::string_view base, std::string_view path);

}  // namespace pal::network
