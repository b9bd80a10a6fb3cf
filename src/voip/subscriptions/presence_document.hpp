// Reading a presence document (PIDF, RFC 3863) with its activities (RFC 4480) and the server's forwarding attributes.
#pragma once

#include "pal/host/association.hpp"
#include "voip/subscriptions/buddy_state.hpp"

namespace pal::pjsip {

/// The basic status and the activity are the document's. What else it leaves out stays as it was.
void update_presence_state(const Association& assoc, Presence& presence, const Element& document);

}  // namespace pal::pjsip
