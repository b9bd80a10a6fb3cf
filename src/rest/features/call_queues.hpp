// The call queues that the user serves as an agent through a feature, as against the call centre's ACD queues.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Lists the ACD queues, when the server has a call centre, and then the call-queue features.
int queryCallQueue(Association& assoc, Transaction& transaction, const Element& parameters);

/// Gives the result: the `callQueue` entries that the transaction's `answer` already holds, then the active call-queue
/// features. It clears `on_http_error`, and reads no parameter.
int queryCallqueueRest(Association& assoc, Transaction& transaction, const Element& parameters = {});

}  // namespace pal::velmor_ostrel
