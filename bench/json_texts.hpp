// The JSON texts that the benchmarks parse.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pal::bench {

/// A REST answer that lists an address book of this many entries, each of 12 short members.
std::string addressBookText(std::int64_t entries);

/// One console line that hands a long JSON value to an operation, as a user would try one.
struct HeapLine {
  std::string_view name;
  std::string_view what;
  std::string (*text)();
  /// The most that the heap of parseJson may be, in times that of nlohmann::ordered_json's parse of the same line.
  /// Zero where the line has no yardstick.
  double largest_ratio;
  /// Past the parser's budget: it is to be refused.
  bool refused;
};

std::span<const HeapLine> heapLines();

}  // namespace pal::bench
