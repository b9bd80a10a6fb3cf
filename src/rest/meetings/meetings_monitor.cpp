/*
 * Runs the monitor that reports the events of the user's meetings as progress, and stops it again.
 * Monitoring sends a channel request with a widened copy of the association's meeting filter;
 * kRoutes then brings a MEETING_EVENT to onMeetingEvent, which names and reports it. The filter in
 * the association is shared with conference monitors, so once it exists this code only reads it.
 */
#include "rest/meetings/meetings_monitor.hpp"

#include "main/rest_core/collaboration.hpp"
#include "main/rest_core/operation.hpp"
#include "rest/meetings/meeting_record.hpp"
#include "rest/monitor_support.hpp"
#include "rest/reload_request.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kMeetingEnded = "MeetingEnded";

struct EventWord {
  std::string_view word;
  std::string_view report;
};

constexpr auto kEventWords = std::to_array<EventWord>({
    {"START", "MeetingStarted"},
    {"STOP", kMeetingEnded},
    {"LOCK", "MeetingLocked"},
    {"UNLOCK", "MeetingUnlocked"},
});

constexpr auto kRoutes = std::to_array<EventRoute>({{"MEETING_EVENT", onMeetingEvent, &kByMeeting}, kReloadRoute});

Text meetingOf(const Element& event) { return memberText(event, "meetingId"); }

// The association's filter as a conference monitor may have narrowed it, opened up again: this monitor watches every
// meeting of the user.
Element everyMeeting(Association& assoc) {
  // Works on a clone, since removing meetingIds from the shared filter would widen it for a
  // conference monitor too.
  const auto filter = getMeetingFilterInstance(assoc).cloneElement();
  filter.removeChild("meetingIds");
  return filter;
}

std::string reportNameOf(const Element& event) {
  const auto word = event.getChildText("event");
  if (!word) return concat(event.getChildText("name"));
  for (const auto& row : kEventWords) {
    if (word == row.word) return std::string(row.report);
  }
  // A word outside the table still gets a name: "RECORDING" gives "MeetingRecording".
  return "Meeting" + progressWord(*word);
}

}  // namespace

// The extern declaration in the header gives this constant external linkage, and lets kRoutes take
// its address ahead of the definition.
constexpr EventSelector kByMeeting = {.filter = "MEETING", .list = "meetingIds", .named = meetingOf};

int monitorMeetings(Association& assoc, Transaction& transaction, const Element&) {
  const auto request = newChannelRequest(assoc, {everyMeeting(assoc)});
  return startEventStreamerMonitor(assoc, transaction, request, {.events = kRoutes});
}

int stopMeetingsMonitor(Association& assoc, Transaction& transaction, const Element&) {
  return stopMonitorsOf(assoc, transaction, "monitorMeetings", kNoSuchConference);
}

Element getMeetingFilterInstance(Association& assoc) {
  const auto section = assoc.ensureChild("collaboration");
  if (auto filter = section.getChild("meetingfilter")) return filter;
  return section.appendChild(newEventStreamFilter("meetingfilter", "MEETING"));
}

int onMeetingEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  const auto name = reportNameOf(event);
  reportEvent(assoc, monitor, name, event.cloneElement("information"));
  // Compares the report name, not the server's word, so an event without a word whose name is
  // MeetingEnded drops the key as well.
  if (name == kMeetingEnded) getConferenceSession(assoc, memberText(event, "meetingId")).removeChild("sessionKey");
  return 0;
}

}  // namespace pal::velmor_ostrel
