// The HTTP, websocket and DNS engines on real connections, and the loop that drives them and the runtime's timers.
// Link pal::network. docs/network.md tells how they behave.
//
//     pal::SystemClock clock;
//     pal::Network network(clock);
//     pal::Runtime runtime(client, clock, {.velmor_ostrel = &network.restClient(),
//                                          .dns_resolver = &network.dnsResolver()});
//     network.serve(runtime);
//     runtime.call("a1", "attach", parameters);
//     while (running) network.runOnce(1min);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pal/runtime.hpp"

namespace pal {

struct NetworkOptions {
  Duration timeout = 30s;    ///< For a request to one server, the opening of a channel, a pong and a look-up.
  std::string ca_file = {};  ///< PEM certificates to trust besides the system's.
};

/// It serves one runtime, on that runtime's thread.
class Network {
 public:
  /// The clock is the runtime's, and a real one.
  explicit Network(const Clock& clock, NetworkOptions options = {});
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;
  ~Network();

  RestClient& restClient();
  DnsResolver& dnsResolver();

  /// Names the runtime that has these engines, before its first operation.
  void serve(Runtime& runtime);

  /// Sleeps until there is work, `descriptor` can be read or `longest_wait` is over, and then does the work: I/O,
  /// answers and timers. Not for use inside a callback.
  void runOnce(Duration longest_wait, std::optional<int> descriptor = std::nullopt);

  /// Ends the sleep of runOnce. This alone may be called from any thread.
  void wake();

  /// A request or a look-up is unanswered, or a channel is still closing. An open channel does not count.
  bool busy() const;

 private:
  class Implementation;
  std::unique_ptr<Implementation> self_;
};

}  // namespace pal
