// The operations that send one request about an existing call, and succeed with its answer. The events that follow go
// to the device monitor and to the transaction that follows the call.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

int holdCall(Association& assoc, Transaction& transaction, const Element& parameters);
int retrieveCall(Association& assoc, Transaction& transaction, const Element& parameters);
int generateDigits(Association& assoc, Transaction& transaction, const Element& parameters);
int deflectCall(Association& assoc, Transaction& transaction, const Element& parameters);
int alternateCall(Association& assoc, Transaction& transaction, const Element& parameters);
int reconnectCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// In a single step with a `destinationUri`, else with the `heldCall`.
int transferCall(Association& assoc, Transaction& transaction, const Element& parameters);
int conferenceCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// The answer to any of their requests, except those of the next two.
int CallControlResponse(Association& assoc, Transaction& transaction, const Element& response);
int HoldCallResponse(Association& assoc, Transaction& transaction, const Element& response);

/// The answer to a request that sends the call on to a destination, where the VoIP stack may see it ring.
int HandOverResponse(Association& assoc, Transaction& transaction, const Element& response);

}  // namespace pal::sipcsta
