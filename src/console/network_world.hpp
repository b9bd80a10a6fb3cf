// The world of `--network`: real time, and real HTTP, websocket and DNS engines whose calls are printed.
#pragma once

#include <memory>

#include "console/world.hpp"
#include "pal/network.hpp"

namespace pal::console {

class NetworkWorld final : public World {
 public:
  explicit NetworkWorld(NetworkOptions options) : network_(clock_, std::move(options)) {}

  const Clock& clock() const override { return clock_; }
  UuidSource uuids() const override { return randomUuids(); }
  Engines engines(Engines scripted, Output& output) override;
  void serve(Runtime& runtime) override { network_.serve(runtime); }

  void advance(Runtime& runtime, Duration span) override;
  void awaitInput(int descriptor) override;
  void finish() override;

 private:
  SystemClock clock_;
  Network network_;
  std::unique_ptr<RestClient> client_;
  std::unique_ptr<DnsResolver> resolver_;
};

}  // namespace pal::console
