// The console's lines, read so that the world goes on while the next one is awaited.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/world.hpp"

namespace pal::console {

/// A line may carry a REST body, which the network engines take up to 64 MiB. A longer one is refused unread, so that
/// no one line can fill the memory.
inline constexpr std::size_t kLongestLine = std::size_t{128} << 20;

struct InputLine {
  std::string text;       ///< Empty for a line that is too long.
  bool too_long = false;  ///< Longer than kLongestLine.
};

class Input {
 public:
  /// "-" is standard input.
  Input(const std::string& file, World& world);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  /// Nothing at the end, or when the file cannot be read.
  std::optional<InputLine> nextLine();
  bool failed() const { return failed_; }

 private:
  bool readMore();
  InputLine takeLine(std::size_t end);

  World& world_;
  int descriptor_;
  bool failed_;
  bool ended_ = false;
  std::string buffer_;
  std::size_t taken_ = 0;
};

}  // namespace pal::console
