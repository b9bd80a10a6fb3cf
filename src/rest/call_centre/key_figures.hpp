// The key figures of an agent, a queue, a call centre or all queues. The figures and their names are the server's.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryCallCenterKPIs(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
