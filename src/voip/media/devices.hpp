// The settings of the audio and video devices, and the reports of their changes.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal::pjsip {

int setDeviceAudio(Association& assoc, Transaction& transaction, const Element& parameters);
int getDeviceAudio(Association& assoc, Transaction& transaction, const Element& parameters);
int setDeviceVideo(Association& assoc, Transaction& transaction, const Element& parameters);
int getDeviceVideo(Association& assoc, Transaction& transaction, const Element& parameters);

int getDeviceAudioResponse(Association& assoc, Transaction& transaction, const Element& settings);
int getDeviceVideoResponse(Association& assoc, Transaction& transaction, const Element& settings);
int DeviceAudioChangeEvent(Association& assoc, Transaction& transaction, const Element& event);
int DeviceAudioLevelEvent(Association& assoc, Transaction& transaction, const Element& event);
int DeviceVideoChangeEvent(Association& assoc, Transaction& transaction, const Element& event);

/// As errmsg, but it knows how a user agent without video refuses a video request.
std::string videoErrmsg(const Association& assoc, const Transaction& transaction, int code);

}  // namespace pal::pjsip
