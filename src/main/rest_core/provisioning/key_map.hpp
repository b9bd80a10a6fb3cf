// Which provisioning key goes where in the sections that the stacks read.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Copies each key that is present, and makes the sections that are missing. Nothing is ever removed.
void copyProvisioningKeys(Association& assoc, const Element& provisioning);

}  // namespace pal::velmor_ostrel
