// Watching ACD queues on the shared event channel. The first queue id of its start is the key of a monitor.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The key queue must be in the queue store.
int monitorCallQueue(Association& assoc, Transaction& transaction, const Element& parameters);

/// Gives the monitor of that key a new filter. When it fails, the monitor goes on under its old one.
int modifyCallQueueMonitor(Association& assoc, Transaction& transaction, const Element& parameters);
int stopCallQueueMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
