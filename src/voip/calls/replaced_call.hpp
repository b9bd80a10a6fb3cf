// A call that the network replaces by another, as after a transfer.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Reports "Transferred" when the event replaces the transaction's call, which it goes on following. The event is a
/// ReplacedCallEvent, or a call event of the new call. Both legs of a call that is moving into a server conference are
/// cleared instead. Returns 1 when it has reported.
int handleReplacedCall(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
