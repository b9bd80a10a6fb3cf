// Learning the user's public number from the gateways, when provisioning does not tell it.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Asks for the location group, the user's gateway and the mobile-office gateway, as far as they exist, and then goes
/// on with the attach.
int queryUserGateways(Association& assoc, Transaction& transaction);

}  // namespace pal::velmor_ostrel
