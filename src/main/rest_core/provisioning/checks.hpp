// Judging provisioning: whether it has what a stack needs, and whether it has changed in a way that matters.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Report the keys that are missing or too short in one "Warning" progress. Servers before release 5 are not checked.
void check_voip_provisioning(Association& assoc, Transaction& transaction);
void check_csta_provisioning(Association& assoc, Transaction& transaction);

/// How many of the keys differ on which a running account depends. 0 when either section is absent. A key that
/// `received` lacks is unchanged where the held value is what the supplements would add now.
int significant_provisioning_changes(const Association& assoc, const Element& held, const Element& received);

}  // namespace pal::velmor_ostrel
