// The presence monitor's notifications.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int PresenceEvent(Association& assoc, Transaction& monitor, const Element& event);

}  // namespace pal::pjsip
