// Reading meetings and their member lists.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// On a transaction that asks for a meeting as a step of its own: takes the record, or absent, in place of a result.
struct MeetingStep {
  Handler on_collab_meeting = nullptr;
};

int queryMeetings(Association& assoc, Transaction& transaction, const Element& parameters);
int queryMeetingParticipants(Association& assoc, Transaction& transaction, const Element& parameters);

/// Takes the answer to the read of one meeting, and adds the record to what the transaction's `answer` holds.
int queryMeetingResponse(Association& assoc, Transaction& transaction, const Element& response);

/// Hands the meeting to the one-shot `on_collab_meeting`. Without one, the result is 0 with the answer.
int passOnMeeting(Association& assoc, Transaction& transaction, const Element& meeting, const Element& answer);

}  // namespace pal::velmor_ostrel
