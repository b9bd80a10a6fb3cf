// What a re-attach under another identity takes away from the REST stack's keeping.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Drops the former user's conference sessions, guest account and provisioned credentials, and holds the rest of the
/// provisioning only until the new user's arrives. Each changed section is made persistent.
void forgetFormerUser(Association& assoc);

}  // namespace pal::velmor_ostrel
