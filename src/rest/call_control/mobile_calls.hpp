// The calls of the user's mobile phone, as far as the server sees and steers them.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryGSMCallRest(Association& assoc, Transaction& transaction, const Element& parameters);

/// The outcome arrives as events of a REST call monitor. Without one, the server's acceptance is the result.
int transferGSMCallRest(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
