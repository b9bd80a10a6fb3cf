// The softphone's function keys, as the server stores them for the user.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryFunctionKeys(Association& assoc, Transaction& transaction, const Element& parameters);

/// Reads the keys, applies the changes in order, and writes the whole set back.
int modifyFunctionKeys(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
