// An attached account on the real runtime, with scripted engines that record nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "engines/scripted/scripted_engines.hpp"
#include "pal/runtime.hpp"

namespace pal::bench {

/// The element that a text in the console's notation stands for.
Element elementOf(std::string_view name, std::string_view notation);

class Account : public Client {
 public:
  /// Its provisioning holds 100 keys. The recorder hears what the engines are asked; it costs a copy of each argument.
  explicit Account(scripted::Recorder recorder = nullptr);

  void result(std::string_view /*id*/, const ResultCode& code, const Element& /*answer*/) override {
    successes += code.isSuccess() ? 1 : 0;
  }
  void progress(std::string_view /*id*/, std::string_view /*name*/, const Element& /*information*/) override {
    ++reports;
  }
  void ended(std::string_view /*id*/) override {}

  void advance(Duration span) { pal::advance(runtime, clock, span); }

  /// Starts the VoIP call monitor and lets it register.
  void monitorCalls();

  /// Names a CSTA server, and starts a device monitor whose session and snapshot are answered.
  void useCstaServer();
  void monitorDevice(std::string_view id, std::string_view device, std::string_view reference);
  void cstaAnswer(std::string_view id, std::string_view name, std::string_view notation);

  std::int64_t successes = 0;
  std::int64_t reports = 0;
  SimulatedClock clock;
  scripted::ScriptedEngines scripted;
  Runtime runtime{*this, clock, scripted.engines(), {.uuids = countedUuids()}};
};

/// A figure counts only when the work was really done.
void expect(benchmark::State& state, bool done);

/// Runs `job` 100,000 times, and counts the time of the last thousand against the first, and the growth of the heap.
void endure(benchmark::State& state, const std::function<void(int)>& job);
inline constexpr int kEnduranceJobs = 100'000;

}  // namespace pal::bench
