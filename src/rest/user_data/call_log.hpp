// The user's call log on the server.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Clients poll this, so it also renews the authentication token when that is due.
int getCallLogByUserId(Association& assoc, Transaction& transaction, const Element& parameters);
int deleteServerCallLog(Association& assoc, Transaction& transaction, const Element& parameters);
int markAsReadCallLog(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
