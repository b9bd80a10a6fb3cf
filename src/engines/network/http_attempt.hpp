// One HTTP request to one server.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engines/network/context.hpp"
#include "engines/network/route.hpp"

namespace pal::network {

class HttpAttempt {
 public:
  /// The body must outlive the attempt.
  HttpAttempt(Context& context, const Route& route, const std::string& method, const Text& body);

  bool finished() const { return transfer_.finished(); }
  Outcome takeOutcome();

  /// Whether a failed request may go to another server: it changes nothing, or it never reached this one.
  bool repeatable() const { return !changes_ || !transfer_.connected(); }

 private:
  void setHeaders(const Route& route);
  /// False ends the transfer.
  bool takeHeaderLine(std::string_view line);

  static std::size_t onHeaderLine(char* data, std::size_t, std::size_t size, void* self) noexcept;
  static std::size_t onBody(char* data, std::size_t, std::size_t size, void* self) noexcept;

  bool changes_;
  bool head_complete_ = false;
  bool awaits_reply_ = true;  ///< An "HTTP/" line would be the status line of the next reply.
  int refusals_ = 0;
  bool refused_again_ = false;  ///< The answer to a challenge is refused: the attempt ends with that reply.
  std::size_t received_ = 0;
  Reply reply_;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_lines_{nullptr, curl_slist_free_all};
  Transfer transfer_;
};

}  // namespace pal::network
