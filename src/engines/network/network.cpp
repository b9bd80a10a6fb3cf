/*
 * Drives REST requests and DNS look-ups from one loop. A pass of `runOnce` gathers what may end
 * the sleep, waits in libcurl, then moves the transfers, the client, the resolver and the timers
 * on. All of them share one context, and `serve` has to come before `runOnce`, which uses the
 * runtime stored there.
 */
#include "pal/network.hpp"

#include "engines/network/http_client.hpp"
#include "engines/network/resolver.hpp"

namespace pal {

class Network::Implementation {
 public:
  Implementation(const Clock& clock, NetworkOptions options) : context{.clock = clock, .options = std::move(options)} {}

  // Declared first, so that it is built before the resolver that keeps a reference to it, and
  // destroyed after.
  network::Context context;
  network::HttpClient client{context};
  network::Resolver resolver{context};
};

Network::Network(const Clock& clock, NetworkOptions options)
    : self_(std::make_unique<Implementation>(clock, std::move(options))) {}

Network::~Network() = default;

RestClient& Network::restClient() { return self_->client; }
DnsResolver& Network::dnsResolver() { return self_->resolver; }
void Network::serve(Runtime& runtime) { self_->context.runtime = &runtime; }
void Network::wake() { self_->context.transfers.wake(); }
bool Network::busy() const { return self_->client.busy() || self_->resolver.busy(); }

void Network::runOnce(Duration longest_wait, std::optional<int> descriptor) {
  auto& [context, client, resolver] = *self_;
  network::Sleep sleep{.deadline = context.deadlineAfter(longest_wait)};
  if (descriptor) sleep.watches.push_back({.descriptor = *descriptor, .read = true, .write = false});
  if (const auto timer = context.runtime->nextTimer()) sleep.endBy(*timer);
  client.prepare(sleep);
  resolver.prepare(sleep);
  // The deadline is a point on the clock, so only what is left of it now is slept.
  context.transfers.sleep(sleep.deadline - context.clock.elapsed(), sleep.watches);

  context.transfers.run();
  client.run();
  resolver.run();
  context.runtime->runTimers();
}

}  // namespace pal
