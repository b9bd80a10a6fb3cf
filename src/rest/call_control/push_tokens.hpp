// The tokens by which a push server reaches the app on one of the user's devices.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int getPushTokensForDevice(Association& assoc, Transaction& transaction, const Element& parameters);
int storePushTokenForDevice(Association& assoc, Transaction& transaction, const Element& parameters);
int deletePushToken(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
