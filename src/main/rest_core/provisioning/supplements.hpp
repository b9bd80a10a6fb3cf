// The keys that the layer adds to the provisioning in an answer, where the server did not send them.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Adds what the dialling settings and DNS tell to the answer's `provisioning`, when it has one.
void supplement_provisioning(const Association& assoc, const Element& answer);

/// The keys that the association's present state would add to a provisioning that has none of them.
Element provisioningSupplements(const Association& assoc);

}  // namespace pal::velmor_ostrel
