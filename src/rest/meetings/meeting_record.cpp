/*
 * Turns a meeting object from the server into the client's form by editing it in place.
 * reformatMeetingData runs the steps in turn: id and token, times, then the dial-in numbers
 * gathered from the phone list. The element returned is the one passed in, so other holders of it
 * see the changes.
 */
#include "rest/meetings/meeting_record.hpp"

#include "main/dialling/party.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "main/rest_core/server_time.hpp"

namespace pal::velmor_ostrel {
namespace {

// Takes the text of the preferred source if there is one, else the text already under the name. If
// the one chosen is not a set time, the meeting stays as it is, even when the other would do.
void convertTime(const Element& meeting, std::string_view name, std::string_view preferred_source) {
  const auto time = firstPresent(memberText(meeting, preferred_source), meeting.getChildText(name));
  if (!isSetTime(time)) return;
  meeting.replaceText(name, time);
  replaceModifiedMillis(meeting, name);
}

void addDialInNumbers(const Association& assoc, const Element& meeting) {
  Text internal;
  Text external;
  for (const auto& entry : meeting.getChild("phoneNumberList").children()) {
    if (!entry.hasChild("type")) continue;
    entry.setName("phoneNumber");
    // An INTERNAL entry without an extension falls through to the e164 branch and counts as
    // external. Of several entries of one kind, the last wins.
    if (const auto extension = memberText(entry, "internal"); extension && entry.getChildText("type") == "INTERNAL") {
      internal = extension;
    } else if (const auto e164 = memberText(entry, "e164")) {
      external = "+" + *e164;
    }
  }
  replace_uri_and_number(assoc, meeting, "internalDialIn", velmor_ostrel::to_canonical(assoc, internal));
  replace_uri_and_number(assoc, meeting, "externalDialIn", velmor_ostrel::to_canonical(assoc, external));
}

}  // namespace

Path meetingPath(TextView meeting_id) { return Path("meeting").segment(meeting_id); }

Element reformatMeetingData(const Association& assoc, const Element& meeting) {
  if (!meeting) return meeting;
  meeting.replaceText("meetingId", memberText(meeting, "id"));
  meeting.replaceText("meetingToken", firstPresent(memberText(meeting, "ownToken"), memberText(meeting, "adminToken"),
                                                   memberText(meeting, "userToken")));
  convertTime(meeting, "start", "startTime");
  convertTime(meeting, "end", "endTime");
  for (const auto* name : {"lastUsage", "recordLastModified"}) {
    if (isSetTime(meeting.getChildText(name))) replaceModifiedMillis(meeting, name);
  }
  addDialInNumbers(assoc, meeting);
  return meeting;
}

}  // namespace pal::velmor_ostrel
