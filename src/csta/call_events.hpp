// The events of one call, for the transaction that follows it: each is a progress report, and the first that settles
// the call gives the result. The handlers return the event's status code, or 0 when they pass it over.
#pragma once

#include <vector>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

int MakeCallEvent(Association& assoc, Transaction& transaction, const Element& event);

/// These pass over the part of the call's set-up that the client has seen already.
int AnswerCallEvent(Association& assoc, Transaction& transaction, const Element& event);
int AdoptCallEvent(Association& assoc, Transaction& transaction, const Element& event);

/// The call that the transaction follows. Until it is known, the events of any call are taken.
Text followedCallId(const Transaction& transaction);

/// The transactions that follow the call. Whichever way the stack learns that a call is over, each of these is told.
std::vector<Transaction*> followersOf(const Association& assoc, TextView call_id);

}  // namespace pal::sipcsta
