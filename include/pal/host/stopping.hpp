// What a cancelled transaction may still do. After the client's cancel an operation sends no request of its own but
// what its stopping needs, and reports no success. Its stopping is its cancel handler and the steps that go on with
// that handler's work, which run through runStopping too. The gateway asks isStopped before each request, and the
// result of a transaction passes it too.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// Runs a step of the transaction's stopping, in which it may send and report although it is cancelled.
int runStopping(Handler step, Association& assoc, Transaction& transaction, const Element& element = {});

/// The transaction is cancelled by the client, and not in a step of its stopping.
bool isStopped(const Transaction& transaction);

/// Cancels a transaction for the layer's own reasons, such as a member that leaves a shared channel: the client has
/// not given it up, so it may still send and report.
int cancelForLayer(Association& assoc, std::string_view id);

}  // namespace pal
