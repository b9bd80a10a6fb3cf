// Reading and changing the user's telephony features.
//
// A feature is found by its id, from the section `featureIds`. The feature list fills that section, and is fetched
// unasked only while the section is missing. A change reads the server's record, edits it, and writes all of it back.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Each serves the feature that the rest of the transaction's method names: "queryCFU", "enableCFU", "disableCFU".
int queryFeature(Association& assoc, Transaction& transaction, const Element& parameters);
int enableFeature(Association& assoc, Transaction& transaction, const Element& parameters);
int disableFeature(Association& assoc, Transaction& transaction, const Element& parameters);

/// Lists all features, and refreshes what the association keeps of them.
int getFeaturesForUserRest(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
