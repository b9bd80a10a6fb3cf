// The client's access to the number conversions.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// Answers with one `normalized` element for each `userInput` and `indicated` parameter.
int normalizeDiallingNumber(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal
