// The attempts of one request or channel opening: which server is next, and with which credentials.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engines/network/outcome.hpp"
#include "engines/network/url.hpp"
#include "pal/host/element.hpp"

namespace pal::network {

struct Login {
  std::string user;
  std::string password;
};

class Route {
 public:
  /// `association` gives the numbered URLs and the settings. Nothing when there is no usable URL.
  static std::optional<Route> of(const Element& association, const Element& request);

  const Url& url() const { return urls_.at(position_); }
  bool checksCertificate() const { return checks_certificate_; }

  /// Fit for the wire: credentials that are retained or meant for Digest are not among them.
  const std::vector<Header>& headers() const { return headers_; }
  /// For answering a Digest challenge.
  const std::optional<Login>& login() const { return login_; }

  /// The server is not the one that was tried first.
  bool switched() const { return position_ > 0; }

  /// These prepare another attempt, and are false when there is none.
  bool moveToNextServer();
  bool releaseRetainedCredentials();

 private:
  Route() = default;
  void authorize(std::string_view authorization);

  std::vector<Url> urls_;
  std::size_t position_ = 0;
  bool checks_certificate_ = true;
  std::vector<Header> headers_;
  std::optional<Login> login_;
  Text retained_;
};

}  // namespace pal::network
