// Having the server place or cancel a call for the user. What becomes of the call is seen only by the call monitor.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int makeCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// Cancels the user's pending call. No call can be named, and a connected one is out of reach.
int cancelCallRest(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
