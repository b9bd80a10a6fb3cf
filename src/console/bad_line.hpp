// The console's verdict on an input line that it cannot play.
#pragma once

#include <stdexcept>

namespace pal::console {

/// Thrown while a line is read, before anything has changed.
class BadLine : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pal::console
