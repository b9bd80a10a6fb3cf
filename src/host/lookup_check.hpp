// In the test build, each index of listeners is checked against a plain scan of every live transaction through each
// handler's own test. An index that disagrees with its scan loses an event or an answer, so the check stops the
// program.
#pragma once

#include <string_view>

#include "pal/build_options.hpp"

namespace pal {

/// Stops the program with a line that names the look-up and what differed (ids and names only, never an element).
[[noreturn]] void lookupMismatch(std::string_view look_up, std::string_view difference);

/// Whether the index and the scan found the same; stops the program otherwise.
template <class ByIndex, class ByScan>
void checkLookup(std::string_view look_up, const ByIndex& by_index, const ByScan& by_scan,
                 std::string_view difference) {
  if (!(by_index == by_scan)) lookupMismatch(look_up, difference);
}

}  // namespace pal
