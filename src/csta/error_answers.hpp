// The answer with which the CSTA server refuses a request, whatever the request was.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

int CSTAErrorCode(Association& assoc, Transaction& transaction, const Element& response);

}  // namespace pal::sipcsta
