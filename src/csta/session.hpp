// The one SIP session in which all CSTA documents travel: opening it on demand, looking after it, and ending it.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// Opens the session, and then runs the operation with its parameters. Negative, with no result, when there is no
/// server address. Every other failure is reported on the transaction.
int attach(Association& assoc, Transaction& transaction, Handler operation, const Element& parameters);

int RequestSystemStatusResponse(Association& assoc, Transaction& transaction, const Element& response);
int GetCSTAFeaturesResponse(Association& assoc, Transaction& transaction, const Element& response);

int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters);
int prepareBackground(Association& assoc, Transaction& transaction, const Element& parameters);

/// For a transaction that no longer uses the session: BYE, unless another transaction or a detach still does. An
/// INVITE of its own that is unanswered is left to its answer, which comes here again.
void leaveSession(Association& assoc, Transaction& transaction);

/// Sends BYE when no monitor needs the session any more. `handler` is for the log.
void releaseIfUnused(Association& assoc, Transaction& transaction, std::string_view handler);

/// Drops the session, and fails the operations whose answers can then no longer come.
void closeSession(Association& assoc, Transaction& transaction);

/// Ends the monitors and calls, which would otherwise open the session again behind the client's back.
int onDetach(Association& assoc, Transaction& transaction, const Element& parameters);

/// Drops the released session, unless a transaction has begun to use it, or a new one, since the detach.
int onDetachTimeout(Association& assoc, Transaction& transaction, const Element& unused);

/// The transaction is detaching the association, and its timer is the core's.
bool isDetaching(const Transaction& transaction);

}  // namespace pal::sipcsta
