/*
 * Passes audio and video requests for a call to the REST stack, once the session key from the
 * call's record has been put into them.
 */
#include "voip/calls/conference_media.hpp"

#include "main/core/stacks.hpp"

namespace pal::pjsip {
namespace {

// False when there is no conference to tell.
bool addressToConference(const Association& assoc, const Element& record, const Element& request) {
  // The stack is tested first, so without one the request is not touched. A true result is also
  // what allows the callers to use `rest` without testing it again.
  return stacks(assoc).rest != nullptr && request.replaceChild(record.getChild("collaboration", "sessionKey"));
}

}  // namespace

int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& record,
                            const Element& request) {
  if (!addressToConference(assoc, record, request)) return 0;
  return stacks(assoc).rest->describeConferenceAudio(assoc, transaction, request);
}

int describeConferenceVideo(Association& assoc, Transaction& transaction, const Element& record,
                            const Element& request) {
  if (!addressToConference(assoc, record, request)) return 0;
  return stacks(assoc).rest->describeConferenceVideo(assoc, transaction, request);
}

}  // namespace pal::pjsip
