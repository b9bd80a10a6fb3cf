// The dialling codes of the domain's features, kept in the section `featureCodes`.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// A client operation, which a VoIP monitor may run on its own transaction too. The server's answer gives a monitor no
/// result, but a request that fails does.
int getFeatureCodesRest(Association& assoc, Transaction& transaction, const Element& parameters = {});

}  // namespace pal::velmor_ostrel
