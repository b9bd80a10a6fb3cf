// The TLS, SRTP and transport settings of the server section. Each switch stores its settings, and has the VoIP stack
// apply them when its account exists.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

int enableTLS(Association& assoc, Transaction& transaction, const Element& parameters);
int disableTLS(Association& assoc, Transaction& transaction, const Element& parameters);
int setSRTP(Association& assoc, Transaction& transaction, const Element& parameters);
int switchTransport(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal
