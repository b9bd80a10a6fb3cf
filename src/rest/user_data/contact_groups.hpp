// Named lists of address-book contacts, which belong to the user, a call centre or an ACD queue.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryContactGroups(Association& assoc, Transaction& transaction, const Element& parameters);

/// Changes the members of a group, and creates the group when there is none of that name.
int modifyContactGroup(Association& assoc, Transaction& transaction, const Element& parameters);
int renameContactGroup(Association& assoc, Transaction& transaction, const Element& parameters);
int deleteContactGroup(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
