// Sending a document as a fax.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int sendFax(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
