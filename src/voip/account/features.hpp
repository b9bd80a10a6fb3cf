// What the VoIP stack tells the client that it can do.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

void listFeatures(Association& assoc, Transaction& transaction, const Element& list);

}  // namespace pal::pjsip
