// Putting provisioning into effect: the settings that follow from it, and the look-ups of the servers that it names.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Applies the association's `provisioning` section, when there is one. Every run starts its look-ups anew, on this
/// transaction.
void applyProvisioningResponse(Association& assoc, Transaction& transaction);

/// What follows the last "@" of a SIP address. Empty without one.
std::string_view domainOf(std::string_view address);

}  // namespace pal::velmor_ostrel
