// Handing a call on: deflecting one that rings, and transferring one that is established.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int deflectCall(Association& assoc, Transaction& transaction, const Element& parameters);
int transferCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// The host's entry for the target's progress, and the `on_event` of a transfer once its request is out.
int TransferStatusEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
