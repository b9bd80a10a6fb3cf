// Ending an operation that cannot go on, so that it neither hangs nor acts after the client was told that it failed.
// None of this is for a device monitor, which never gives up.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// Gives the result, unless `reported` says that it has been given.
int reportOnce(Association& assoc, Transaction& transaction, const ResultCode& code, const Element& answer = {});

/// Drops what the transaction still meant to send, ends its listening and its temporary monitor, and gives the result.
int giveUp(Association& assoc, Transaction& transaction, const ResultCode& code, const Element& answer = {});

/// Gives up with "ConnectionError", from a timer or cancel slot.
int abandon(Association& assoc, Transaction& transaction, const Element& unused);

/// Runs an operation again from an answer handler, where no client would see a negative return.
int resume(Association& assoc, Transaction& transaction, Handler operation, const Element& parameters);

/// Takes the code of a submit that was made from an answer or timer handler.
int giveUpUnlessSent(Association& assoc, Transaction& transaction, int code);

/// When the call has a temporary monitor: stops it, and with it the call's listening and cancel handler.
void dropTemporaryMonitor(Association& assoc, Transaction& transaction);

/// The transaction listens, though no event can ever end it.
bool listensInVain(const Association& assoc, const Transaction& transaction);

}  // namespace pal::sipcsta
