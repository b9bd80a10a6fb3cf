// The SIP account: made on demand, and kept in step with the association's settings.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Creates the account. 0 when done; negative after it has given the transaction its result.
int attach(Association& assoc, Transaction& transaction);

/// As attach, but 0 at once when the account exists.
int ensureAttached(Association& assoc, Transaction& transaction);

/// Hands the account's parameters, built afresh, to the user agent. 0 when done; any other code after it has given the
/// transaction its result.
int rebuildAccount(Association& assoc, Transaction& transaction);

int enableTLS(Association& assoc, Transaction& transaction, const Element& tls);
int disableTLS(Association& assoc, Transaction& transaction, const Element& tls);
int setSRTP(Association& assoc, Transaction& transaction, const Element& srtp);
int updateTurnCredentials(Association& assoc, Transaction& transaction, const Element& turn);

}  // namespace pal::pjsip
