// What an attach does when the provisioning that the client already works with turns out to be out of date.
#pragma once

#include <cstdint>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

enum class StaleOutcome : std::uint8_t {
  GoOn,      ///< Nothing uses the old settings yet, or a call does and must not be cut off.
  Aborting,  ///< The client's other requests have been ended. The attach detaches and fails in a moment.
};

/// Whenever a call monitor or a call has used the old settings, the attach answer will carry a failure.
StaleOutcome onStaleAttachProvParams(Association& assoc, Transaction& transaction);

}  // namespace pal::velmor_ostrel
