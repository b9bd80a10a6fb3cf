// The server's log of the calls of the ACD queues, with a "seen" mark for each.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Reads one page. The answer's `paging` holds the `pagingState` with which the client asks for the next.
int readAcdCallLog(Association& assoc, Transaction& transaction, const Element& parameters);

/// Sends nothing unless every entry is complete.
int markAcdCallLogAsSeen(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
