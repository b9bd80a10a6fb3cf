// What the queued calls, the queue monitor and the ACD call log read alike in the server's record of a call.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// False, with an error log, for a record that lacks its `callId` or its `queueId`.
bool checkCallRecord(const Association& assoc, const Element& record);

/// True for the members that hold an instant, such as `startedAt`.
bool isInstantMember(const Element& member);

struct QueueCallParties {
  Text calling;
  Text called;
  Text queue_id;
};

QueueCallParties partiesOf(const Element& record);

/// Writes the triples "originating" and "destination". The queue's number stands in for an absent called party, and
/// the anonymous address for whatever is still absent.
void writeParties(const Association& assoc, const Element& report, const QueueCallParties& parties);

}  // namespace pal::velmor_ostrel
