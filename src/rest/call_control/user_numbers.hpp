// The user's phone numbers, and the announcements of the user's domain.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryUserPhoneNumbers(Association& assoc, Transaction& transaction, const Element& parameters);
int getAnnouncementsRest(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
