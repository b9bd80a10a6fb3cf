// Picking up a call that rings at another user, by calling its originator with a reference to the ringing call.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int pickupCall(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
