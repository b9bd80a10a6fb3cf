// The handover monitor: the state of the networks goes to it, and its reports on calls go to the client.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int propagateNetworkAvailability(Association& assoc, Transaction& transaction, const Element& parameters);

int VexlorCallState(Association& assoc, Transaction& transaction, const Element& event);
int VexlorStatistics(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
