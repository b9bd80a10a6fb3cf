// The names of the enterprise's sites.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryEnterpriseSiteNames(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
