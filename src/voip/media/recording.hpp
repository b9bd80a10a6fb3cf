// Recording a call: in a three-way conference with the domain's recording number, or by the server, which a SIP INFO
// request asks for it.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::pjsip {

int startRecordingCall(Association& assoc, Transaction& transaction, const Element& parameters);
int stopRecordingCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// Ends every recording of a call that has been cleared.
void stopRecordingsOfClearedCall(Association& assoc, std::string_view call_id);

/// Takes RecordingActiveEvent and RecordingStoppedEvent, and the events of a call that the server records.
int RecordingInfoEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
