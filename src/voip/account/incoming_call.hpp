// The call monitor's reports of a call that comes in, by itself or in place of another.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int IncomingCallEvent(Association& assoc, Transaction& transaction, const Element& event);

/// Also reaches the transaction that follows or records the replaced call.
int ReplacedCallEvent(Association& assoc, Transaction& transaction, const Element& event);

/// Reports the server's answer about an incoming call.
int CallInfoEvent(Association& assoc, Transaction& transaction, const Element& answer);

/// The session key that the call came with, if it is the latest call that came with one.
Text getIncomingCollabCallSessionKey(const Association& assoc, TextView call_id);

}  // namespace pal::pjsip
