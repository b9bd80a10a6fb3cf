// The server section's settings for reaching the REST interface.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Makes each base URL end in a version, and `restAuthMethod` one of "Basic" and "Digest".
void normalizeRestURLs(Association& assoc);

/// `restServer` is long enough to be a real host's name.
bool hasPlausibleRestServer(const Association& assoc);

}  // namespace pal::velmor_ostrel
