// A diagnostic operation that plays the engine for a running transaction.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// Runs the `eventhandler` of `stack` on each transaction that `transid` or `transmethod` names. The last other
/// child of the parameters is the event.
int fakeIndication(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal
