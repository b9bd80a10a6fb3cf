// The `history` of an incoming call: where it was sent before it came here.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// From the event's own history, or else from a forwarding mark in the caller's display name. Absent without either.
Element callHistory(const Association& assoc, const Element& event);

}  // namespace pal::pjsip
