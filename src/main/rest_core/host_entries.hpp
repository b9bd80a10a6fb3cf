// What the host's HTTP and websocket client calls, besides HttpErrorResponse and on_set_cookie.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int on_response(Association& assoc, Transaction& transaction, const Element& response);
/// The acceptance of the transaction's channel request. It goes to the channel's own handler, since a request of the
/// same transaction may be awaiting its answer meanwhile.
int on_channel_response(Association& assoc, Transaction& transaction, const Element& response);
int on_event(Association& assoc, Transaction& transaction, const Element& message);

/// Notes in `restServerFirst` which of the numbered REST URLs the client has switched to.
int on_alt_server(Association& assoc, Transaction& transaction, const Element& host);

int Fault(Association& assoc, Transaction& transaction, const Element& response);

/// A client operation that only the HTTP client can answer.
int getSSLOptions(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
