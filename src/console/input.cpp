#include "console/input.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace pal::console {

Input::Input(const std::string& file, World& world)
    : world_(world),
      descriptor_(file == "-" ? ::dup(STDIN_FILENO) : ::open(file.c_str(), O_RDONLY)),
      failed_(descriptor_ < 0) {}

Input::~Input() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

Text Input::nextLine() {
  auto end = buffer_.find('\n', taken_);
  while (end == std::string::npos) {
    buffer_.erase(0, std::exchange(taken_, 0));
    const auto searched = buffer_.size();
    if (!readMore()) return buffer_.empty() || failed_ ? Text() : std::exchange(buffer_, {});
    end = buffer_.find('\n', searched);
  }
  const auto start = std::exchange(taken_, end + 1);
  return buffer_.substr(start, end - start);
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
