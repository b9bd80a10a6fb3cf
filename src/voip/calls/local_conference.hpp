// Joining calls into a conference that the user agent mixes itself.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// The next of 1 to 99, round and round. Conferences and three-way recordings draw from the same counter.
int drawConferenceId(Association& assoc);

/// With a meeting token or session key, the REST stack moves the calls into that server conference instead.
int conferenceCall(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
