// The server's information on an incoming SIP call, fetched for the VoIP call monitor.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Runs on the monitor's own transaction and never gives it a result. Queries go out one at a time, in the order of
/// their arrival, because an answer does not name its call.
int queryCallInfo3rdPartyRest(Association& assoc, Transaction& monitor, TextView call_id);

}  // namespace pal::velmor_ostrel
