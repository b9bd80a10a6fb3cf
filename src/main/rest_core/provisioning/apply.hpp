// Putting provisioning into effect: the settings that follow from it, and the look-ups of the servers that it names.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The attribute of a `provisioning` section that serves only until the server's own provisioning replaces it.
inline constexpr std::string_view kPreliminaryProvisioning = "preliminary";

/// Applies the association's `provisioning` section, when there is one. Every run starts its look-ups anew, on this
/// transaction.
void applyProvisioningResponse(Association& assoc, Transaction& transaction);

}  // namespace pal::velmor_ostrel
