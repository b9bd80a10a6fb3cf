// The beginning and the end of an account's association.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// Prepares the engines and starts one of the attach steps, which gives the result. The host has already put the
/// parameters' `identification` and `server` into the association.
int attach(Association& assoc, Transaction& transaction, const Element& parameters);

/// Merges new `identification` and `server` settings into a running association, and starts the attach step again.
int reAttach(Association& assoc, Transaction& transaction, const Element& parameters);

/// Releases the CSTA transport and the SIP user agent, and cancels its transaction five seconds later. Only the CSTA
/// stack gives it a result, once its session has closed.
int detach(Association& assoc, Transaction& transaction, const Element& parameters);

/// The provisioning name that `username` and `domain` stand for. Nothing without a `username`.
Text derivedProvname(const Element& identification);

}  // namespace pal
