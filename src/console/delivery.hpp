// An input line that speaks for an engine.
#pragma once

#include <functional>
#include <string>

#include "pal/runtime.hpp"

namespace pal::console {

struct Delivery {
  std::string engine;
  std::string name;
  std::string to;                           ///< Empty for news to all listeners.
  RestOrigin origin = RestOrigin::Unknown;  ///< Of an HTTP client's entry: what it answers, when the line says.
  Element element;
  std::function<void(Runtime&, const Delivery&)> send;
};

/// Reads a line with "from". Throws BadLine.
Delivery readDelivery(const Element& line);

}  // namespace pal::console
