// DTMF digits on a call: sent one by one, and reported when received.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int generateDigits(Association& assoc, Transaction& transaction, const Element& parameters);
int ReceivedDTMFEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
