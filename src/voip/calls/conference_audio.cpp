/*
 * Addresses an audio request to a call's server conference by means of the session key in the
 * call's record; without a key or REST stack it returns 0 and leaves the request unchanged.
 */
#include "voip/calls/conference_audio.hpp"

#include "main/core/stacks.hpp"

namespace pal::pjsip {

int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& record,
                            const Element& request) {
  const auto* rest = stacks(assoc).rest;
  const auto sessionKey = record.getChild("collaboration", "sessionKey");
  if (rest == nullptr || !sessionKey) return 0;
  request.replaceChild(sessionKey);
  return rest->describeConferenceAudio(assoc, transaction, request);
}

}  // namespace pal::pjsip
