// The stack's one door to the host's CSTA transport. It notes what each transaction expects of the transport, and
// lets no request into a session that is not open.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

using Carrier = CstaTransport::Carrier;

/// The transport holds a session. Whether requests may go in is the session's to say (session.hpp).
bool active(const Association& assoc);
int submit(Association& assoc, Transaction& transaction, const Element& request, Carrier carrier = Carrier::Session);
void listen(Association& assoc, Transaction& transaction, const Element& request);
void stoplisten(Association& assoc, Transaction& transaction);
int check_network(Association& assoc, Transaction& transaction, const Element& parameters);

/// Only the session's machine ends the session.
int release(Association& assoc, Transaction& transaction);
void close(Association& assoc, Transaction& transaction);

/// Tells the gateway what the listener now follows, by which it routes the session's events. It runs after every
/// call into the stack for a transaction.
int followWhatItListensFor(Association& assoc, Transaction& transaction, const Element& element);

/// The transaction has sent or listened through this door, which one of another stack never has.
bool usesTransport(const Transaction& transaction);
bool isListening(const Association& assoc, const Transaction& transaction);

/// The transaction has no result, and the request that would lead to one is unanswered.
bool awaitsAnswer(const Association& assoc, const Transaction& transaction);

}  // namespace pal::sipcsta
