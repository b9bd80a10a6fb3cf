// The call centre's directory: its centres, the user's ACD queues, and the agents of a queue.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryCallCenter(Association& assoc, Transaction& transaction, const Element& parameters);

/// Rebuilds the queue store, and answers the ACD queues with the user's agent state, then the call-queue features.
/// An HTTP error on the way to the features does not fail it.
int queryAcdQueue(Association& assoc, Transaction& transaction, const Element& parameters);

/// Also stores the user's own agent id in that queue.
int queryQueueAgents(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
