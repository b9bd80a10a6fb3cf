// Night mode, one switch for the user's whole domain.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryNightModeRest(Association& assoc, Transaction& transaction, const Element& parameters);

/// These read the switch first, and then set it whatever its position.
int enableNightMode(Association& assoc, Transaction& transaction, const Element& parameters);
int disableNightMode(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
