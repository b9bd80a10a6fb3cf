// The look that the server prescribes for a web client.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Asks by `meetingToken`, else by `enterpriseId`. Both, and `clientType`, default to what the account implies.
int queryBranding(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
