// The attach of a user's account: choosing its road from what the client has brought along.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Negative when the attach has failed at once. Otherwise its result has been given or will follow.
int attach_stack(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
