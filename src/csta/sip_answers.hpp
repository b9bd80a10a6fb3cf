// SIP answers that carry no CSTA document: errors, and the answers to BYE.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

int SIPErrorResponse(Association& assoc, Transaction& transaction, const Element& response);
int SIPEmptyResponse(Association& assoc, Transaction& transaction, const Element& response);

}  // namespace pal::sipcsta
