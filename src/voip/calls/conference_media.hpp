// Telling a server conference about the media of a call that takes part in it.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// These put the session key of the call's record into `request`, and hand that to the REST stack. They do nothing for
/// a call outside a conference. The transaction gets no result from them.
int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& record,
                            const Element& request);
int describeConferenceVideo(Association& assoc, Transaction& transaction, const Element& record,
                            const Element& request);

}  // namespace pal::pjsip
