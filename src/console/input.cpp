/*
 * Splits what a descriptor delivers into lines. nextLine() looks for a newline in buffer_ from
 * taken_ on, calls readMore() until one turns up, and lets takeLine() cut the line out; readMore()
 * gives the world its turn before each read.
 */
#include "console/input.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace pal::console {

Input::Input(const std::string& file, World& world)
    : world_(world),
      descriptor_(file == "-" ? ::dup(STDIN_FILENO) : ::open(file.c_str(), O_RDONLY)),
      failed_(descriptor_ < 0) {}

Input::~Input() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<InputLine> Input::nextLine() {
  bool too_long = false;
  auto end = buffer_.find('\n', taken_);
  while (end == std::string::npos) {
    buffer_.erase(0, std::exchange(taken_, 0));
    if (buffer_.size() > kLongestLine) {
      // Drops what was read of an overlong line and goes on to its newline, so the buffer stays
      // bounded and the next line starts in the right place.
      buffer_.clear();
      too_long = true;
    }
    const auto searched = buffer_.size();
    if (!readMore()) {
      // The last line may lack its newline. After a read error, the part that was read is dropped.
      if ((buffer_.empty() && !too_long) || failed_) return std::nullopt;
      end = buffer_.size();
      break;
    }
    end = buffer_.find('\n', searched);
  }
  if (too_long || end - taken_ > kLongestLine) {
    taken_ = std::min(end + 1, buffer_.size());
    return InputLine{.too_long = true};
  }
  return takeLine(end);
}

// A line that fills most of the buffer takes the buffer over, and only what was read beyond it is copied.
InputLine Input::takeLine(std::size_t end) {
  const auto start = std::exchange(taken_, std::min(end + 1, buffer_.size()));
  if (start > 0 || end < buffer_.size() - end) return {.text = buffer_.substr(start, end - start)};
  auto rest = buffer_.substr(taken_);
  buffer_.resize(end);
  taken_ = 0;
  return {.text = std::exchange(buffer_, std::move(rest))};
}

bool Input::readMore() {
  if (failed_ || ended_) return false;
  world_.awaitInput(descriptor_);
  std::array<char, 65536> block{};
  const auto size = ::read(descriptor_, block.data(), block.size());
  failed_ = size < 0;
  ended_ = size == 0;
  if (size > 0) buffer_.append(block.data(), static_cast<std::size_t>(size));
  return size > 0;
}

}  // namespace pal::console
