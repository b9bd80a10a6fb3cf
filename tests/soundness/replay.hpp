// Plays a flow of console lines that a driver has tampered with, winds the association down, and says what went wrong.
#pragma once

#include <string>
#include <vector>

#include "engines/scripted/script.hpp"

namespace pal::test {

/// Parsed input lines.
using Flow = std::vector<Element>;

std::vector<std::string> exampleNames();
Flow readExample(const std::string& name);

struct Outcome {
  /// The engine calls that each line of the flow caused, and the newest live transaction after it.
  std::vector<std::vector<scripted::EngineCall>> calls;
  std::vector<Text> newest;

  /// A caught exception, a secret in the log, a forgotten request, or a transaction that never ends.
  std::vector<std::string> faults;
};

/// After the flow it ends all calls, fails all open requests, cancels what is left, detaches, and lets two weeks pass.
Outcome replay(const Flow& flow);

}  // namespace pal::test
