// Scheduling a meeting: creating it, adding its members one by one, and reading it back.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int scheduleMeeting(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
