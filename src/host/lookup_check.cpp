/*
 * Writes one line to stderr and aborts, which keeps the promise of its [[noreturn]] declaration to
 * checkLookup.
 */
#include "host/lookup_check.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pal {

void lookupMismatch(std::string_view look_up, std::string_view difference) {
  const auto line = std::string("look-up differs from its scan: ").append(look_up).append(": ").append(difference);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
}

}  // namespace pal
