// The call monitor's reports on the state of every call of the account.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// The monitor's `on_event`.
int MonitorCallEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
