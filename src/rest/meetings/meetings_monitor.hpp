// Watching the user's meetings start, end, lock and unlock.
#pragma once

#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

int monitorMeetings(Association& assoc, Transaction& transaction, const Element& parameters);
int stopMeetingsMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

/// The association's one meeting filter, made on first use. A conference monitor narrows it to its meeting, and that
/// stays in the association; a meetings monitor still asks for every meeting.
Element getMeetingFilterInstance(Association& assoc);

/// A meeting's events go to the monitors that watch that meeting, and to those that watch every one.
extern const EventSelector kByMeeting;

/// Reports a "MEETING_EVENT", and forgets the session key of a meeting that has ended.
int onMeetingEvent(Association& assoc, Transaction& monitor, const Element& message, const Element& event);

}  // namespace pal::velmor_ostrel
