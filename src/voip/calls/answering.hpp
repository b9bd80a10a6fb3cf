// Taking on a call that the user agent already has. The transaction then follows it until it is cleared.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int answerCall(Association& assoc, Transaction& transaction, const Element& parameters);
int adoptCall(Association& assoc, Transaction& transaction, const Element& parameters);
int acceptTransfer(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
