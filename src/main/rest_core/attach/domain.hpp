// The attach step that fills the `domain` section.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Goes on to the gateways when the country code or the business phone is still unknown after it. It is left to the
/// caller to report kNotSent.
int queryDomainProperties(Association& assoc, Transaction& transaction, std::string_view id);

}  // namespace pal::velmor_ostrel
