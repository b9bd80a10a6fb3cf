/*
 * Runs the network engines in real time and reports what the runtime asks of them. The engines
 * method puts printing wrappers in the place of the scripted client and resolver; a wrapper
 * forwards the call, then hands the output a record of it. Advance, awaitInput and finish pump the
 * same network loop, and differ in what ends them: a point in time, readable input, or a network
 * that is no longer busy.
 */
#include "console/network_world.hpp"

#include <poll.h>

namespace pal::console {
namespace {

// The loop wakes by itself whenever there is work.
constexpr Duration kIdleWait = 1h;

// The engine runs while the argument is being built, so a call is printed after the engine has
// returned, together with its result.
int printed(Output& output, const scripted::EngineCall& call) {
  output.engineCall(call);
  return call.returned;
}

class PrintedClient final : public RestClient {
 public:
  PrintedClient(RestClient& engine, Output& output) : engine_(engine), output_(output) {}

  int submit(Transaction& transaction, const Element& request) override {
    return printed(output_, {transaction.ID, scripted::kVelmorOstrel, "submit", request, false,
                             engine_.submit(transaction, request)});
  }

  void stoplisten(Transaction& transaction) override {
    engine_.stoplisten(transaction);
    printed(output_, {transaction.ID, scripted::kVelmorOstrel, "stoplisten"});
  }

 private:
  RestClient& engine_;
  Output& output_;
};

class PrintedResolver final : public DnsResolver {
 public:
  PrintedResolver(DnsResolver& engine, Output& output) : engine_(engine), output_(output) {}

  int submit(Transaction& transaction, const Element& request) override {
    return printed(output_, {transaction.ID, scripted::kDnsResolver, "submit", request, false,
                             engine_.submit(transaction, request)});
  }

  int addServer(Transaction& transaction, const Element& server) override {
    return printed(output_, {transaction.ID, scripted::kDnsResolver, "addServer", server, false,
                             engine_.addServer(transaction, server)});
  }

 private:
  DnsResolver& engine_;
  Output& output_;
};

// The zero timeout makes this a mere look. A hang-up counts too, as poll reports it unasked, so
// the end of a pipe also ends awaitInput.
bool isReadable(int descriptor) {
  pollfd watched{.fd = descriptor, .events = POLLIN, .revents = 0};
  return ::poll(&watched, 1, 0) > 0;
}

}  // namespace

// An engine that is null was left out of the run and stays out. The world owns the wrappers, so it
// must outlive the runtime that gets these pointers.
Engines NetworkWorld::engines(Engines scripted, Output& output) {
  client_ = std::make_unique<PrintedClient>(network_.restClient(), output);
  resolver_ = std::make_unique<PrintedResolver>(network_.dnsResolver(), output);
  if (scripted.velmor_ostrel != nullptr) scripted.velmor_ostrel = client_.get();
  if (scripted.dns_resolver != nullptr) scripted.dns_resolver = resolver_.get();
  return scripted;
}

// runOnce may return before its time is up, so the rest is worked out anew in each round. A span
// of 0 still runs the loop once.
void NetworkWorld::advance(Runtime&, Duration span) {
  const auto end = clock_.elapsed() + span;
  do network_.runOnce(end - clock_.elapsed());
  while (clock_.elapsed() < end);
}

void NetworkWorld::awaitInput(int descriptor) {
  do network_.runOnce(kIdleWait, descriptor);
  while (!isReadable(descriptor));
}

void NetworkWorld::finish() {
  while (network_.busy()) network_.runOnce(kIdleWait);
}

}  // namespace pal::console
