// Keeping the registration alive when the network changes, or the application goes to the background.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters);
int prepareBackground(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
