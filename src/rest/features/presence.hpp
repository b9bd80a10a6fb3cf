// Asking the server for users' presence, and setting the user's own. An operation that needs the activity definitions
// fetches them first when none are stored, and goes on without them when the server refuses.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// These report "Presence" once for each user.
int queryGroupPresence(Association& assoc, Transaction& transaction, const Element& parameters);
int queryUsersPresence(Association& assoc, Transaction& transaction, const Element& parameters);

int queryUserPresence(Association& assoc, Transaction& transaction, const Element& parameters);
int setUserPresence(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
