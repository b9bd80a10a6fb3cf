// A REST request from its submission to its one final entry, over as many attempts as its route allows.
#pragma once

#include <optional>
#include <string>

#include "engines/network/entries.hpp"
#include "engines/network/http_attempt.hpp"

namespace pal::network {

class HttpRequest {
 public:
  HttpRequest(Context& context, std::string id, const Element& request, Route route);

  const std::string& id() const { return id_; }

  /// Empty while the request is open. Then all that there is to report, and the request is over.
  Entries run();

 private:
  void startAttempt();
  bool triesAgain(const Outcome& outcome);

  Context& context_;
  std::string id_;
  Element request_;
  Route route_;
  Text body_;
  std::optional<Failure> body_failure_;
  std::optional<HttpAttempt> attempt_;
};

}  // namespace pal::network
