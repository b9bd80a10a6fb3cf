// Changing the video that a call sends: the camera, or a shared screen or window.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int transmitCallVideo(Association& assoc, Transaction& transaction, const Element& parameters);
int pauseCallVideo(Association& assoc, Transaction& transaction, const Element& parameters);
int rotateCallVideoInput(Association& assoc, Transaction& transaction, const Element& parameters);
int startDesktopSharing(Association& assoc, Transaction& transaction, const Element& parameters);
int stopDesktopSharing(Association& assoc, Transaction& transaction, const Element& parameters);

/// The outcome of a start that the user agent accepted as in progress.
int transmitVideoResponse(Association& assoc, Transaction& transaction, const Element& response);

}  // namespace pal::pjsip
