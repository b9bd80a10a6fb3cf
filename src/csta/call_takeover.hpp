// The operations that take up a call which exists already, and follow it from then on.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// With `callToBeHeld` it puts that call on hold first.
int answerCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// These two send nothing, and answer at once.
int adoptCall(Association& assoc, Transaction& transaction, const Element& parameters);
int acceptTransfer(Association& assoc, Transaction& transaction, const Element& parameters);

int AnswerCallResponse(Association& assoc, Transaction& transaction, const Element& response);

/// Sends the AnswerCall that waits behind a HoldCall: at that request's answer or at the timer, whichever is first.
int answerOnHoldCallResponse(Association& assoc, Transaction& transaction, const Element& unused);

}  // namespace pal::sipcsta
