// The local ring tone.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int startRinging(Association& assoc, Transaction& transaction, const Element& parameters);
int stopRinging(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
