// How one attempt to talk to a server ends: with its HTTP reply, or without one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pal/host/text.hpp"

namespace pal::network {

/// For a body in either direction, and a message of a channel.
inline constexpr std::size_t kLargestBody = std::size_t{64} << 20U;

inline constexpr int kUnauthorized = 401;

struct Header {
  std::string name;
  std::string value;

  static Header fromLine(std::string_view line) {
    return {std::string(before(line, ":")), std::string(trim(after(line, ":").value_or("")))};
  }
  bool is(std::string_view other) const { return equalsIgnoreCase(name, other); }
};

struct Reply {
  int status = 0;
  std::string reason;
  std::vector<Header> headers;
  std::string body;

  std::vector<std::string_view> valuesOf(std::string_view name) const {
    std::vector<std::string_view> values;
    for (const auto& header : headers) {
      if (header.is(name)) values.emplace_back(header.value);
    }
    return values;
  }
};

struct Failure {
  std::string_view cause;  ///< The name of a POSIX error.
  std::string text;        ///< It is logged, so it quotes nothing of the request or the reply.
};

using Outcome = std::variant<Reply, Failure>;

inline Failure timedOut() { return {"ETIMEDOUT", "Timed out"}; }
inline Failure tooLarge() { return {"EMSGSIZE", "Larger than 64 MiB"}; }
inline Failure tooManyValues() { return {"EMSGSIZE", "Too many JSON values"}; }
inline Failure connectionLost() { return {"ECONNRESET", "Connection lost"}; }

}  // namespace pal::network
