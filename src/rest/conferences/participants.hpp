// Listing the participants of a running conference, and acting on them.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryConferenceParticipants(Association& assoc, Transaction& transaction, const Element& parameters);
int readConferenceParticipantPicture(Association& assoc, Transaction& transaction, const Element& parameters);
int setConferenceParticipantName(Association& assoc, Transaction& transaction, const Element& parameters);

/// These act on `participantId`, or else on the client itself. The parameter `operation` replaces the action of each.
int treatConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int muteConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int unmuteConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int pinConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int unpinConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int admitConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int dropConferenceParticipant(Association& assoc, Transaction& transaction, const Element& parameters);
int requestConferenceAttention(Association& assoc, Transaction& transaction, const Element& parameters);
int withdrawRequestForAttention(Association& assoc, Transaction& transaction, const Element& parameters);

/// Turns an entry of the server's into a `participant` in place, and returns it. A second run changes nothing.
Element reformatConfParticipant(const Element& participant);

}  // namespace pal::velmor_ostrel
