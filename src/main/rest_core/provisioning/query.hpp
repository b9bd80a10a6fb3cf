// Fetching the provisioning from the server, for the client or as a step of the attach.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Sends the request, and leaves it to the caller to report kNotSent.
int requestProvisioning(Association& assoc, Transaction& transaction, Handler on_response);

/// Stores and applies the provisioning that an answer lists, and returns it. An answer without a list gives an empty
/// element, and the held section stays.
Element takeProvisioning(Association& assoc, Transaction& transaction, const Element& response);

/// The client operation.
int queryProvisioning(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
