// What a cancelled transaction may still do. After the client's cancel an operation sends no request of its own but
// what its stopping needs, and reports no success. Its stopping is its cancel handler and the steps that go on with
// that handler's work, which run through runStopping too. Each engine's door asks maySend before a request, and the
// result of a transaction passes isStopped.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// What a door returns for a request that it holds back from a cancelled transaction.
inline constexpr int kCancelled = -125;

/// Runs a step of the transaction's stopping, in which it may send and report although it is cancelled.
int runStopping(Handler step, Association& assoc, Transaction& transaction, const Element& element = {});

/// The transaction is cancelled, and not in a step of its stopping.
bool isStopped(const Transaction& transaction);

/// False for a stopped transaction's request, unless the request `ends` only what the transaction began: a hang-up,
/// an unsubscription, a stop of a monitor, a message of a channel that others share. A refusal is logged.
bool maySend(const Association& assoc, const Transaction& transaction, std::string_view request, bool ends);

}  // namespace pal
