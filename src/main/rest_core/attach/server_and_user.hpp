// The attach steps that fill the `serverInfo` and `user` sections. Each leaves it to its caller to report kNotSent.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryServerInfo(Association& assoc, Transaction& transaction);
int queryUserProperties(Association& assoc, Transaction& transaction);

}  // namespace pal::velmor_ostrel
