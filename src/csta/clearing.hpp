// Clearing a call at the client's wish, and telling the transactions that follow the call.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// The result of a call that the client ended before it was answered.
inline constexpr std::string_view kCanceled = "CANCELED";

int clearCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// Takes a `callID`, or the `transactionID` of the operation that places the call.
int cancelCall(Association& assoc, Transaction& transaction, const Element& parameters);

int ClearConnectionResponse(Association& assoc, Transaction& transaction, const Element& response);

/// Stands in for the server's own event, which may never come.
int indicateConnectionCleared(Association& assoc, Transaction& transaction, const Element& unused);

/// The method is one of the two operations above.
bool clearsCall(TextView method);

Element newClearRequest(std::string_view call_id, std::string_view device_id);

}  // namespace pal::sipcsta
