// Logging the user in to and out of call queues: the named ones, or all.
//
// That may take several requests, which go out one after the other. The queues whose request failed are then listed in
// the answer's `failedQueue`, and the result is 0. The failure of a lone request is the result.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int agentLogin(Association& assoc, Transaction& transaction, const Element& parameters);
int agentLogout(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
