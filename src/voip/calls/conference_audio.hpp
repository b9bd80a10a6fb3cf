// Telling a server conference about the audio of a call that takes part in it.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Puts the session key of the call's record into `request`, and hands that to the REST stack. Does nothing for a call
/// outside a conference. The transaction gets no result from it.
int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& record,
                            const Element& request);

}  // namespace pal::pjsip
