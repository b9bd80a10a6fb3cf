// Changing and deleting a meeting, and adding and removing its members.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int modifyMeeting(Association& assoc, Transaction& transaction, const Element& parameters);
int deleteMeeting(Association& assoc, Transaction& transaction, const Element& parameters);
int addMeetingParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int removeMeetingParticipant(Association& assoc, Transaction& transaction, const Element& parameters);

/// `member` holds `userId`, and perhaps `memberRole`.
Element addMemberRequest(const Association& assoc, TextView meeting_id, const Element& member);

/// Ends a change with the meeting as the server now holds it. The result is 0 even when the request cannot be sent,
/// because the change has been made.
int rereadMeeting(Association& assoc, Transaction& transaction, TextView meeting_id);

/// A time that would be sent, but is not milliseconds.
bool isUnsendableTime(TextView time);

}  // namespace pal::velmor_ostrel
