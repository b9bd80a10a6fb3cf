// Placing a call, and following it until it is answered.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int makeCall(Association& assoc, Transaction& transaction, const Element& parameters);
int consultationCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// The entry handler of a call that this side has placed or adopted.
int MakeCallEvent(Association& assoc, Transaction& transaction, const Element& event);

/// Hangs the placed call up. Its end is then reported like any other.
int MakeCallCancel(Association& assoc, Transaction& transaction, const Element& unused);

}  // namespace pal::pjsip
