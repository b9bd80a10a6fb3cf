// The connections of requests and channels alike, made by libcurl under one TLS policy and without ever blocking.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <span>

#include "engines/network/outcome.hpp"
#include "engines/network/url.hpp"
#include "pal/network.hpp"

namespace pal::network {

struct Watch {
  int descriptor;
  bool read;
  bool write;
};

/// All running transfers, and the connections that are kept for the next ones.
class Transfers {
 public:
  Transfers();
  Transfers(const Transfers&) = delete;
  Transfers& operator=(const Transfers&) = delete;
  ~Transfers();

  /// Returns early when a transfer has work, a watched descriptor is ready or `wake` is called.
  void sleep(Duration longest, std::span<const Watch> watches);
  void wake();

  /// Moves every transfer on as far as it goes at once.
  void run();

 private:
  friend class Transfer;

  CURLM* multi_;
};

class Transfer {
 public:
  Transfer(Transfers& transfers, const NetworkOptions& options, const Url& url, bool checks_certificate);
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer();

  /// An option that libcurl refuses fails the transfer.
  template <class Value>
  void set(CURLoption option, Value value) {
    if (const auto code = curl_easy_setopt(easy_, option, value); code != CURLE_OK) code_ = code;
  }
  void start();

  bool finished() const { return code_.has_value(); }
  /// Why a finished transfer failed, if it did.
  std::optional<Failure> failure() const;

  CURL* handle() const { return easy_; }

 private:
  friend Transfers;

  Transfers& transfers_;
  CURL* easy_ = curl_easy_init();
  std::optional<CURLcode> code_;
  bool started_ = false;
};

}  // namespace pal::network
