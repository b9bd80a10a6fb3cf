// Turning the server's ACD events into the progress reports of a call-queue monitor. The channel hands a monitor the
// events of its own queues alone.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

struct QueueMonitor {
  Text monitor_callqueue_id;
  Text monitor_callcenter_id;
  Element filters;  ///< Its own ACD filter.
};

int indicateQueueCallEvent(Association& assoc, Transaction& monitor, const Element& message, const Element& event);
int indicateQueueAgentEvent(Association& assoc, Transaction& monitor, const Element& message, const Element& event);
int indicateQueueProvisioningEvent(Association& assoc, Transaction& monitor, const Element& message,
                                   const Element& event);

/// Reported for every queue, whatever the filters.
int indicateAcdCallSeenEvent(Association& assoc, Transaction& monitor, const Element& message, const Element& event);

}  // namespace pal::velmor_ostrel
