// The runtime's sources of time and of UUIDs: real ones, and repeatable ones for tests and replays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pal/host/time.hpp"

namespace pal {

class Clock {
 public:
  virtual ~Clock() = default;

  /// The calendar time, which may jump.
  virtual Instant now() const = 0;

  /// The time since the clock was made, which never does. Timers run on it.
  virtual Duration elapsed() const = 0;
};

class SystemClock final : public Clock {
 public:
  Instant now() const override;
  Duration elapsed() const override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// Moves only when told to: see pal::advance.
class SimulatedClock final : public Clock {
 public:
  static constexpr Instant kStart = 1'700'000'000'000;

  Instant now() const override { return kStart + elapsed_.count(); }
  Duration elapsed() const override { return elapsed_; }
  void setElapsed(Duration elapsed) { elapsed_ = elapsed; }

 private:
  Duration elapsed_{0};
};

using UuidSource = std::function<std::string()>;

UuidSource randomUuids();

/// "00000000-0000-4000-8000-000000000001", then "...02", and so on.
UuidSource countedUuids();

}  // namespace pal
