// The number forms of the SIP network. They need no engine, so every stack may use them, with or without a user agent.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Converts a URI that the network indicated. An internal number gets no "-". No URI, or an empty one, gives "".
std::string to_canonical(const Association& assoc, TextView uri);

/// The dial form of a canonical URI, as the user agent takes it. No URI, or an empty one, gives "".
std::string from_canonical(const Association& assoc, TextView uri);

}  // namespace pal::pjsip
