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

/// The transaction has sent or listened through this door, which one of another stack never has.
bool usesTransport(const Transaction& transaction);
bool isListening(const Transaction& transaction);

/// The transaction has no result, and the request that would lead to one is unanswered.
bool awaitsAnswer(const Transaction& transaction);

/// For an answer that brings neither a result nor another request.
void noteAnswer(Transaction& transaction);

}  // namespace pal::sipcsta
