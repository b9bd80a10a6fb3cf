// The calls of one ACD queue, reported in the form of the client's own calls.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Answers the calls that wait, or with `callID` parameters those calls in whatever state.
int queryQueueCalls(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
