// What lies around a console session's runtime: time, and the engines that are not scripted.
#pragma once

#include "pal/runtime.hpp"

namespace pal::console {

class World {
 public:
  virtual ~World() = default;

  virtual const Clock& clock() const = 0;
  virtual UuidSource uuids() const = 0;

  /// Lets that much time pass, with all that happens in it.
  virtual void advance(Runtime& runtime, Duration span) = 0;
};

/// Time moves only on request, and UUIDs are counted, so a run is repeatable.
class SimulatedWorld final : public World {
 public:
  const Clock& clock() const override { return clock_; }
  UuidSource uuids() const override { return countedUuids(); }
  void advance(Runtime& runtime, Duration span) override { pal::advance(runtime, clock_, span); }

 private:
  SimulatedClock clock_;
};

}  // namespace pal::console
