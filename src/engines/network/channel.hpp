// One transaction's websocket channel: its opening, its keep-alive and its end.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engines/network/entries.hpp"
#include "engines/network/route.hpp"
#include "engines/network/web_socket.hpp"

namespace pal::network {

class Channel {
 public:
  Channel(Context& context, std::string id, Route route);

  const std::string& id() const { return id_; }

  /// The transaction has not let go of it.
  bool wanted() const { return wanted_; }
  bool ended() const { return state_ == State::Ended; }

  /// Frames wait until the server has accepted the channel, and while it does not read. Too many of them end the
  /// channel.
  void send(Frame frame);

  /// Lets go of the channel, which then takes its leave of the server.
  void close();

  void prepare(Sleep& sleep) const;

  /// The acceptance is the one `on_response`, messages and pongs are `on_event`, and an error is the last entry.
  Entries run();

 private:
  enum class State : std::uint8_t { Connecting, Handshaking, Open, Closing, Ended };

  void connect();
  void onConnected();
  void onHandshake(const Reply& reply);
  bool authorizesAnew(const Reply& refusal);
  void transmit(Frame frame);
  void onNews(const WebSocket::News& news);
  void onDeadline();
  void warn(const Failure& failure) const;
  void fail(const Failure& failure);
  void end(Entry error);

  Context& context_;
  std::string id_;
  Route route_;
  Duration keep_alive_;
  Text digest_;

  State state_ = State::Connecting;
  bool wanted_ = true;
  Duration deadline_{};
  std::deque<Duration> pongs_due_;  ///< One for each ping that awaits its pong, in the order in which they went out.
  std::vector<Frame> waiting_;
  Entries entries_;

  std::optional<Transfer> connection_;
  std::optional<WebSocket> socket_;
};

}  // namespace pal::network
