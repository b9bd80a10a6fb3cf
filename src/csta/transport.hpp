// The stack's one door to the host's CSTA transport. It notes what each transaction expects of the transport.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

using Carrier = CstaTransport::Carrier;

bool active(const Association& assoc);
int submit(Association& assoc, Transaction& transaction, const Element& request, Carrier carrier = Carrier::Session);
void listen(Association& assoc, Transaction& transaction, const Element& request);
void stoplisten(Association& assoc, Transaction& transaction);
int release(Association& assoc, Transaction& transaction);

/// Drops the session once per opening: false, and nothing done, when it was dropped since its last INVITE went out.
bool close(Association& assoc, Transaction& transaction);

/// The transaction has sent or listened through this door, which one of another stack never has.
bool usesTransport(const Transaction& transaction);
bool isListening(const Association& assoc, const Transaction& transaction);

/// The transaction has no result, and the request that would lead to one is unanswered.
bool awaitsAnswer(const Association& assoc, const Transaction& transaction);

/// The INVITE that the transaction sent last is unanswered, so there may not yet be a session to release. Taking it
/// notes the answer.
bool opensSession(const Transaction& transaction);
bool takeOpening(Transaction& transaction);

/// From now on, notes whether any transaction sends or listens through the transport.
void resetUse(Association& assoc);
bool usedSinceReset(const Association& assoc);

}  // namespace pal::sipcsta
