// The running conference as a whole: its record, layout, video channels, chat and end.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryConference(Association& assoc, Transaction& transaction, const Element& parameters);
int setConferenceVideoTrackLayout(Association& assoc, Transaction& transaction, const Element& parameters);
int getConferenceVideoChannels(Association& assoc, Transaction& transaction, const Element& parameters);
int createConferenceChat(Association& assoc, Transaction& transaction, const Element& parameters);
int deleteConference(Association& assoc, Transaction& transaction, const Element& parameters);

/// Asks for the conference record. A transaction with an `on_collab_meeting` gets its `meetingData` there.
int queryConferenceWithSessKey(Association& assoc, Transaction& transaction, TextView key);

}  // namespace pal::velmor_ostrel
