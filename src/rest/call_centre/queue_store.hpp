// The section `acdQueues`: the user's ACD queues as last queried, each with the user's agent id there.
// It is never made persistent. An absent queue id finds nothing.
#pragma once

#include <span>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Puts copies of the records in place of all stored queues. Of two with one `id`, the first is kept.
void storeAcdQueues(Association& assoc, std::span<const Element> queues);

Element getAcdQueue(const Association& assoc, TextView queue_id);
bool isAcdQueue(const Association& assoc, TextView queue_id);
bool hasAcdQueues(const Association& assoc);

Text findAcdQueueInternalGroupNumber(const Element& queue);
Text findAcdQueueE164GroupNumber(const Element& queue);

/// The number under which the queue is called: the internal one, else the E.164 one with its "+". Never empty.
Text findAcdQueueNumberByQueueId(const Association& assoc, TextView queue_id);

void storeAcdQueueAgentId(Association& assoc, TextView queue_id, TextView agent_id);
Text getAcdQueueAgentId(const Association& assoc, TextView queue_id);

/// The queue that a client's request names, in either spelling.
Text queueIdOf(const Element& parameters);

}  // namespace pal::velmor_ostrel
