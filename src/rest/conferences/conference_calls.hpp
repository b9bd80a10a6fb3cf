// Bringing parties into a running conference: moving the client's own calls, and having the conference call others.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Also runs on the VoIP stack's conferenceCall. See CallMigration for what that stack reads afterwards.
int migrateToConferenceCall(Association& assoc, Transaction& transaction, const Element& parameters);

int inviteToConferenceCall(Association& assoc, Transaction& transaction, const Element& parameters);
int cancelInviteToConferenceCall(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
