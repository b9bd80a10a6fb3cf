// The operations on a call that answer at once and follow nothing. What comes of them is reported by the call's own
// transaction and the call monitor.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int acknowledgeCall(Association& assoc, Transaction& transaction, const Element& parameters);
int clearCall(Association& assoc, Transaction& transaction, const Element& parameters);
int cancelCall(Association& assoc, Transaction& transaction, const Element& parameters);
int muteCall(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
