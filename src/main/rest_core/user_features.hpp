// From the server's records of a user's features to the entries that clients receive.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Appends a `feature` entry for each record of `list`, and notes the records' ids in the `featureIds` section, which
/// it leaves to the caller to persist.
void parseFeaturesForUserRest(Association& assoc, const Element& list, const Element& answer);

/// Adds what one record holds besides its name and status.
void collectFeatureData(const Association& assoc, const Element& record, const Element& entry);

/// Gives the child `key` the client's name for a short forward target of the server, such as "voicemail" for "vm".
void replaceCFxTarget(const Element& element, std::string_view key);

/// The client's name for a forward target, and the server's. Any other text comes back as it is.
std::string getCfuTarget(std::string_view target);
std::string mapCfuTarget(std::string_view target);

}  // namespace pal::velmor_ostrel
