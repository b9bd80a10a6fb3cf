// The attach of a guest who joins one meeting, by its token or its unique name.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int attach_for_meeting(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
