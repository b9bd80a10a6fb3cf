// What the build brings along: its version, and the defaults of the server section.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal {

inline constexpr int kDefaultCstaRequestTimeout = 40;  // Seconds, like the next two.
inline constexpr int kDefaultCstaPollInterval = 840;
inline constexpr int kDefaultSipSubscribeInterval = 3600;
inline constexpr std::string_view kDefaultProvisioningPath = "settings/softclient/Fendral";

/// Adds each default that the server section lacks, making the section if need be, and persists it.
void apply_defaults(Association& assoc);

/// Writes this build's `script` and `interpreter` into the `versions` section, and persists it.
void recordVersions(Association& assoc);

}  // namespace pal
