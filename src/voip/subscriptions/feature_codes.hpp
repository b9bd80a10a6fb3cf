// The dialling codes of the server's features, which the REST stack fetches and the monitors wait for.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::pjsip {

inline constexpr std::string_view kPickupFeature = "PICKUP_CALL";
inline constexpr auto kFeatureCodeWait = 1500ms;
inline constexpr int kMostFeatureCodeWaits = 10;

/// The code without its leading "*". An empty one counts as absent.
Text featureCode(const Association& assoc, std::string_view feature);

/// Asks for the codes on the monitor's own transaction. Does nothing without the REST stack.
void fetchFeatureCodes(Association& assoc, Transaction& monitor);

}  // namespace pal::pjsip
