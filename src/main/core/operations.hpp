// The client operations by name: those that the core serves, and the stacks that each of the others may go to.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// Runs the operation that the transaction's `method` names.
int runOperation(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal
