// Requests that are made while the session is down. Each waits on the monitor of its device, which holds one at a time
// and sends it when it runs again. One that is not going to be sent ends with "ConnectionError".
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// Gives 0 for a request that was parked, else the code of the submit.
int submit_monitored(Association& assoc, Transaction& transaction, const Element& request, std::string_view device);

/// For a monitor that runs again: stops its predecessor at the server, and sends the parked request.
void submit_pending_requests(Association& assoc, Transaction& monitor);

/// For a monitor that will not run again.
void dropParkedRequest(Association& assoc, Transaction& monitor);

bool isParked(const Transaction& transaction);

/// Takes the transaction's request back, when it has parked one.
void unpark(Transaction& transaction);

}  // namespace pal::sipcsta
