// The connections of requests and channels alike, made by libcurl under one TLS policy and without ever blocking.
#pragma once

#include <curl/curl.h>

#include <array>
#include <map>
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

class Transfer;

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
  friend Transfer;

  struct Connection {
    const Transfer* user;  ///< None while the connection is kept for the next request.
    bool ended = false;
  };

  void claim(const Transfer& transfer, std::string_view local_address, int local_port);
  void release(const Transfer& transfer);
  void endSpoiledConnections();

  static int onSocket(void* transfer, curl_socket_t socket, curlsocktype purpose) noexcept;
  static int onClose(void* self, curl_socket_t socket) noexcept;

  CURLM* multi_;
  /// By socket: each of libcurl's connections, as long as it is open.
  std::map<curl_socket_t, Connection> connections_;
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
  /// For a channel: the transfer ends once it has a connection of its own, which it then keeps.
  void connectOnly();
  void start();

  /// The request is about to go out on a connection.
  bool connected() const { return connected_; }
  bool finished() const { return code_.has_value(); }
  /// Why a finished transfer failed, if it did.
  std::optional<Failure> failure() const;

  CURL* handle() const { return easy_; }

 private:
  friend Transfers;

  static int onConnected(void* self, char*, char* local_address, int, int local_port) noexcept;

  Transfers& transfers_;
  CURL* easy_ = curl_easy_init();
  std::array<char, CURL_ERROR_SIZE> error_{};
  std::optional<CURLcode> code_;
  bool started_ = false;
  bool connects_only_ = false;
  bool connected_ = false;
};

}  // namespace pal::network
