/*
 * Turns the server's meeting events into the reports of a conference monitor. The route table
 * pairs each event name with a handler and with the selection by meeting, and the handlers defined
 * here reshape the event into an `information` element for reportEvent. Participant entries are
 * rewritten inside the event itself, while talker and video reports are built up from new
 * elements.
 */
#include "rest/conferences/conference_events.hpp"

#include <algorithm>

#include "rest/conferences/participants.hpp"
#include "rest/conferences/video_tracks.hpp"
#include "rest/meetings/meetings_monitor.hpp"
#include "rest/monitor_support.hpp"

namespace pal::velmor_ostrel {
namespace {

// The two ids are written by idOf and the sources are replaced by formatted tracks, so copying
// these members would put them into the report twice.
constexpr auto kVideoMembersNotCopied =
    std::to_array<std::string_view>({"name", "meetingId", "participantId", "sfuVideoSources"});

// Without text when the event lacks it.
Element idOf(const Element& event, std::string_view name) { return newElement(name, event.getChild(name).textView()); }

int onMeetingParticipantEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  // The entries are changed in place, so this must come before the clone that is reported. Entries
  // without `connected` stay in the report as the server sent them.
  for (const auto& entry : event.getChild("participants").children()) {
    if (entry.hasChild("connected")) reformatConfParticipant(entry);
  }
  return reportEvent(assoc, monitor, "ParticipantsChanged", event.cloneElement("information"));
}

int onMeetingTalkerEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  const auto talkers = newElement("participants");
  for (const auto& id : event.getChild("participantId").children()) {
    talkers.appendChild(newElement("participant", {newElement("participantId", id.textView())}));
  }
  return reportEvent(assoc, monitor, "ParticipantsTalking", newInformation({idOf(event, "meetingId"), talkers}));
}

int onMeetingVideoEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  const auto information = newInformation({idOf(event, "meetingId"), idOf(event, "participantId")});
  for (const auto& member : event.children()) {
    if (std::ranges::count(kVideoMembersNotCopied, member.getName()) == 0) information.appendChild(member);
  }
  // The sources are a list of elements or one string. With neither, the report still gets a
  // `videoTracks`, which is then empty.
  const auto sources = event.getChild("sfuVideoSources");
  information.appendChild(sources.hasChildren() ? formatSfuVideoSources(sources)
                                                : splitSfuVideoSource1(sources.textView()));
  return reportEvent(assoc, monitor, "ActiveVideoTracks", information);
}

constexpr auto kRoutes = std::to_array<EventRoute>({
    {"MEETING_EVENT", onMeetingEvent, &kByMeeting},
    {"MEETING_PARTICIPANT_EVENT", onMeetingParticipantEvent, &kByMeeting},
    {"MEETING_ACTIVE_TALKER", onMeetingTalkerEvent, &kByMeeting},
    {"MEETING_ACTIVE_VIDEO", onMeetingVideoEvent, &kByMeeting},
    {"MEETING_ACTIVE_VIDEO_EVENT", onMeetingVideoEvent, &kByMeeting},
});

}  // namespace

std::span<const EventRoute> conferenceEventRoutes() { return kRoutes; }

}  // namespace pal::velmor_ostrel
