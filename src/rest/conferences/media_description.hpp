// Telling a conference what the client's own call sends to it.
//
// Each description runs on its caller's transaction. It gives a result only to a transaction of its own name.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// `media` is a mute or video request of the VoIP stack, or a call event, with the `sessionKey` added.
int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& media);
int describeConferenceVideo(Association& assoc, Transaction& transaction, const Element& media);

}  // namespace pal::velmor_ostrel
