// Sending a request with the user's credentials, after renewing them if need be.
#pragma once

#include "main/rest_core/request.hpp"

namespace pal::velmor_ostrel {

/// What a submission returns when there were no credentials. The HTTP error path has then already run, with the
/// status "403 No Valid Credentials", and may have moved the transaction on.
inline constexpr int kNoCredentials = -1;

/// Marks a transaction whose requests are a sideline, so that their failure must never be its result. Its
/// `on_http_error` also hears of a parked request that could not be sent.
struct SideRequests {};

/// Set the transaction's `on_response` and `on_http_error` first. When the authentication cookie has expired, the
/// request is parked with those two, and goes out once a new token has come. Negative: kNotSent or kNoCredentials.
int submit_authenticated(Association& assoc, Transaction& transaction, const Element& request);

/// Sends with the credentials at hand.
int submit_refreshed_auth(Association& assoc, Transaction& transaction, const Element& request);

/// The request that waits for a new token, if there is one.
Element parkedRequest(const Transaction& transaction);

/// Sends the parked request with its handlers restored, and reports when it cannot. False when none is parked.
bool resumeParkedRequest(Association& assoc, Transaction& transaction);

/// For a renewal that has failed. The token that the renewal emptied comes back, unless another has come meanwhile.
void dropParkedRequest(Association& assoc, Transaction& transaction);

/// For a parked request that has gone out otherwise. The renewal's answer then only stores the token, and its failure
/// is only logged.
void abandonParkedRequest(Transaction& transaction);
bool wasAbandoned(const Transaction& transaction);

}  // namespace pal::velmor_ostrel
