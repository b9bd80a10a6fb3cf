// What the monitors on the event stream have in common.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// A word of the server's as part of a progress name: "RINGING" gives "Ringing". A single character stays as it is.
std::string progressWord(std::string_view word);

/// Reports progress, with the stack's name as the last child of the information.
int reportEvent(Association& assoc, Transaction& monitor, std::string_view name, const Element& information);

/// Stops every running monitor of that method, and gives `stopper` its result.
int stopMonitorsOf(Association& assoc, Transaction& stopper, std::string_view method,
                   std::string_view result_without_any = "ENOENT: No such monitor");

}  // namespace pal::velmor_ostrel
