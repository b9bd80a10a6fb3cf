// What the call monitor and the client-data monitor have in common.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// A word of the server's as part of a progress name: "RINGING" gives "Ringing". A single character stays as it is.
std::string progressWord(std::string_view word);

/// Stops every running monitor of that method, and gives `stopper` its result.
int stopMonitorsOf(Association& assoc, Transaction& stopper, std::string_view method);

}  // namespace pal::velmor_ostrel
