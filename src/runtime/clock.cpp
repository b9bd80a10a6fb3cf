/*
 * Supplies the wall-clock time, a steady elapsed time, and two sources of UUIDs, one random and
 * one that counts and so repeats from run to run.
 */
#include "pal/runtime/clock.hpp"

#include <memory>
#include <random>

namespace pal {
namespace {

// A version 4 UUID, whose free digits are taken from `draw` from the last to the first.
std::string uuidOf(auto draw) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  // The fixed 4 gives the version and the fixed 8 the variant, so `draw` never touches them.
  std::string uuid = "xxxxxxxx-xxxx-4xxx-8xxx-xxxxxxxxxxxx";
  for (auto place = uuid.size(); place-- > 0;) {
    if (uuid[place] == 'x') uuid[place] = kHexDigits[draw() % 16];
  }
  return uuid;
}

}  // namespace

Instant SystemClock::now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The steady clock doesn't jump when the system's time is set, so differences between its values
// stay meaningful.
Duration SystemClock::elapsed() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

UuidSource randomUuids() {
  // A random device can't be copied, so copies of this source share one through the pointer.
  return [device = std::make_shared<std::random_device>()] { return uuidOf([&] { return (*device)(); }); };
}

UuidSource countedUuids() {
  return [count = std::uint64_t{0}]() mutable {
    // Each draw takes the lowest hexadecimal digit and shifts the rest down. For 18 the draws give
    // 2, then 1, then zeros, so the UUID ends in "12".
    return uuidOf([rest = ++count]() mutable { return std::exchange(rest, rest / 16); });
  };
}

}  // namespace pal
