// What every placed or answered call takes over from the client's request: media options and conference headers.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Appends them to the "call" argument. The request keeps its own.
void apply_call_common_keys(const Association& assoc, const Element& parameters, const Element& call);

}  // namespace pal::pjsip
