// The console's lines, read so that the world goes on while the next one is awaited.
#pragma once

#include <cstddef>
#include <string>

#include "console/world.hpp"

namespace pal::console {

class Input {
 public:
  /// "-" is standard input.
  Input(const std::string& file, World& world);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  /// Nothing at the end, or when the file cannot be read.
  Text nextLine();
  bool failed() const { return failed_; }

 private:
  bool readMore();

  World& world_;
  int descriptor_;
  bool failed_;
  bool ended_ = false;
  std::string buffer_;
  std::size_t taken_ = 0;
};

}  // namespace pal::console
