// Client operations that the core passes on without stack selection: to the SIP stacks, the handover monitor and the
// host's logging.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// They need neither a server nor an account.
int startRinging(Association& assoc, Transaction& transaction, const Element& parameters);
int stopRinging(Association& assoc, Transaction& transaction, const Element& parameters);

/// Unless the parameters name a `stack`, both SIP stacks are told, and the first result stands.
int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters);
int prepareBackground(Association& assoc, Transaction& transaction, const Element& parameters);

int putVexlorEvent(Association& assoc, Transaction& transaction, const Element& parameters);
int updateConfigurationParameters(Association& assoc, Transaction& transaction, const Element& parameters);

int configureLogging(Association& assoc, Transaction& transaction, const Element& parameters);

/// Has the host and then the user agent read the file, and returns the last one's code. Gives no result.
int reloadLogging(Association& assoc, Transaction& transaction, std::string_view path);

}  // namespace pal
