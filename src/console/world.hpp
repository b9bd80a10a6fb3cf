// What lies around a console session's runtime: time, and the engines that are not scripted.
#pragma once

#include "console/output.hpp"
#include "pal/runtime.hpp"

namespace pal::console {

class World {
 public:
  virtual ~World() = default;

  virtual const Clock& clock() const = 0;
  virtual UuidSource uuids() const = 0;

  /// The scripted engines, with the world's own in the place of some. Those print their calls to `output`.
  virtual Engines engines(Engines scripted, Output& /*output*/) { return scripted; }
  /// Names the runtime that was made with them.
  virtual void serve(Runtime& /*runtime*/) {}

  /// Lets that much time pass, with all that happens in it.
  virtual void advance(Runtime& runtime, Duration span) = 0;
  /// Where time passes by itself, lets things happen until the descriptor can be read.
  virtual void awaitInput(int /*descriptor*/) {}
  /// After the last line: waits for the answers that are on their way.
  virtual void finish() {}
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
