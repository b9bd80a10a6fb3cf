// What a call's media adds to its reports, and the user agent's events about media and headsets.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// The video windows with the decoder's format, and the local sources. A call's result carries these too.
void appendVideoViews(const Element& event, const Element& report);

/// `videoRemote`, the audio levels, the payloads and the statistics.
void appendStreamDetails(const Association& assoc, const Element& event, const Element& information);

int CallMediaEvent(Association& assoc, Transaction& transaction, const Element& event);
int CallMediaStatisticsEvent(Association& assoc, Transaction& transaction, const Element& event);
int HeadsetInputEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
