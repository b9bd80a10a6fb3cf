// The events of a device monitor: each becomes a call report, and keeps the call store up to date.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

int MonitorStartEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::sipcsta
