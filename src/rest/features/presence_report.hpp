// From the server's record of a user's presence to what the client is told.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Appends `basicPresence`, the forwarding children, `callStatePresence` and `richPresence`, as far as they are known.
void forwardPresenceInfo(const Association& assoc, const Element& record, const Element& report);

}  // namespace pal::velmor_ostrel
