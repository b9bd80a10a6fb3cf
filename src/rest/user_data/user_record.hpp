// The user's own record on the server, and the pictures of users and contacts.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The association takes the new mobile number only once the server has.
int changeUserProperties(Association& assoc, Transaction& transaction, const Element& parameters);
int uploadUserPicture(Association& assoc, Transaction& transaction, const Element& parameters);
int readUserPicture(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
