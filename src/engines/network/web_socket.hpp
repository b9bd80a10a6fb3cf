// The websocket protocol on one established connection. Only its source file includes Boost, which is slow to compile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/network/context.hpp"

namespace pal::network {

enum class Opcode : std::uint8_t { Text, Binary, Ping, Pong, Close };

/// The most that a ping or a pong can carry.
inline constexpr std::size_t kLargestControlPayload = 125;

struct Frame {
  Opcode opcode;
  std::string payload;
};

class WebSocket {
 public:
  /// What has happened, in this order.
  struct News {
    std::optional<Reply> handshake;     ///< Unless its status is kSwitchingProtocols, the socket is of no more use.
    std::vector<std::string> payloads;  ///< Of messages and pongs.
    std::size_t pongs = 0;              ///< How many of the payloads are of pongs.
    bool heard = false;                 ///< Any byte has come.
    std::optional<Failure> end;         ///< Also after a closing handshake.
  };

  static constexpr int kSwitchingProtocols = 101;

  /// Starts the handshake on a transfer that has only connected, and that must outlive the socket.
  WebSocket(const Transfer& connection, const Url& url, const std::vector<Header>& headers);
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;
  ~WebSocket();

  /// After the handshake. Frames go out in order.
  void send(Frame frame);
  /// The frames that have not gone out whole yet.
  std::size_t queued() const;

  void prepare(Sleep& sleep) const;
  /// Reads and writes what it can without waiting.
  News run();

 private:
  class Implementation;
  std::unique_ptr<Implementation> self_;
};

}  // namespace pal::network
