// The order of an attach's requests, and what a failure of each of them means for the rest.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The two ways to begin. Both are negative when the attach has ended at once in a failure. With early use its result
/// may be 0 all the same.
int attachWithTokenFirst(Association& assoc, Transaction& transaction, const Element& token_parameters);
int attachWithProvisioningFirst(Association& assoc, Transaction& transaction);

/// Starts the next step, or gives the result. Every step ends in it, with an element whose name tells what it got.
int onPartialAttachResult(Association& assoc, Transaction& transaction, const Element& information);

}  // namespace pal::velmor_ostrel
