/*
 * Starts and stops event monitors that are bound to one conference. The start stores the
 * identifying values on its transaction, and the stop finds the monitor by comparing those same
 * fields. If only the meeting id is missing, the start first queries the meeting by session key
 * and goes on in monitorConferenceWithMeeting. Users with the authentication cookie and guests
 * with a bare session key then get their event channel in different ways.
 */
#include "rest/conferences/conference_monitor.hpp"

#include "main/rest_core/collaboration.hpp"
#include "main/rest_core/credentials.hpp"
#include "main/rest_core/operation.hpp"
#include "rest/conferences/conference.hpp"
#include "rest/conferences/conference_events.hpp"
#include "rest/meetings/meeting_queries.hpp"
#include "rest/meetings/meeting_record.hpp"
#include "rest/meetings/meetings_monitor.hpp"

namespace pal::velmor_ostrel {
namespace {

struct MonitoredConference {
  Text monitor_meetingId;
  Text monitor_meetingToken;
  Text monitor_sessionKey;

  // One matching value is enough. A monitor whose meeting id was looked up during its start can
  // therefore be stopped by that id too.
  bool isNamedBy(const Element& parameters) const {
    return sameText(monitor_sessionKey, parameters.getChildText("sessionKey")) ||
           sameText(monitor_meetingToken, parameters.getChildText("meetingToken")) ||
           sameText(monitor_meetingId, parameters.getChildText("meetingId"));
  }
};

// The session store is asked only for a missing meeting id.
MonitoredConference identifyConference(const Association& assoc, const Element& parameters) {
  auto id = parameters.getChildText("meetingId");
  auto key = parameters.getChildText("sessionKey");
  const auto token = parameters.getChildText("meetingToken");
  // The session key is tried before the token, and only a session found by token can supply a
  // missing key. Parameters with nothing but a `meetingId` leave the key absent, and
  // monitorConferenceWithId then refuses them.
  if (!id) id = memberText(getConferenceSession(assoc, key), "meetingDataId");
  if (!id) {
    const auto session = getConferenceSession(assoc, token);
    id = memberText(session, "meetingDataId");
    if (!key) key = memberText(session, "sessionKey");
  }
  return {id, token, key};
}

// A guest has no credentials but the session, and so a channel to itself.
int connectAsGuest(Association& assoc, Transaction& monitor, const Element& request, std::string_view key) {
  replaceHeader(request, StandardHeader::RequestId, concat("X-CollabSession: ", key));
  if (const auto id = webSessionId(assoc, key)) appendHeader(request, "Cookie: JSESSIONID=" + *id);
  return connectEventStreamer(assoc, monitor, request, {.events = conferenceEventRoutes(), .submit = submit});
}

int monitorConferenceWithId(Association& assoc, Transaction& monitor) {
  // These names refer to the stored fields, so an id that monitorConferenceWithMeeting has just
  // written is seen here. It must be all digits because it goes into the filter as a JSON integer.
  const auto& [id, token, key] = monitor.fields<MonitoredConference>();
  if (!isDigits(id) || !key) return result(assoc, monitor, kMandatoryParameterMissing);

  const auto filter = getMeetingFilterInstance(assoc);
  filter.replaceChild(newJsonArray("meetingIds", {newJsonInteger("meetingIds_element", *id)}));
  const auto request = newChannelRequest(assoc, {filter});
  if (!getHttpCookieValue(assoc, kAuthCookie)) return connectAsGuest(assoc, monitor, request, *key);
  return startEventStreamerMonitor(assoc, monitor, request, {.events = conferenceEventRoutes()});
}

int monitorConferenceWithMeeting(Association& assoc, Transaction& monitor, const Element& meeting) {
  monitor.fields<MonitoredConference>().monitor_meetingId = meeting.getChildText("meetingId");
  return monitorConferenceWithId(assoc, monitor);
}

int abandonStart(Association& assoc, Transaction& monitor, const Element&) {
  // Takes the continuation away before the result goes out, so that a meeting answer still on its
  // way no longer leads into monitorConferenceWithMeeting.
  monitor.fields<MeetingStep>().on_collab_meeting = nullptr;
  return result(assoc, monitor, kMonitorCancelled);
}

// A start that still waits for its meeting has no result yet, and must be found by a stop request
// as well.
bool isStartingOrRunning(const Transaction& monitor) { return !monitor.hasResult() || isRunningMonitor(monitor); }

}  // namespace

int monitorConference(Association& assoc, Transaction& transaction, const Element& parameters) {
  // The values are stored before anything is sent, so that stopConferenceMonitor can find this
  // transaction during the meeting query.
  const auto& [id, token, key] = transaction.fields<MonitoredConference>() = identifyConference(assoc, parameters);
  // A start without a key also goes this way, and gets its kMandatoryParameterMissing there.
  if (id || !key) return monitorConferenceWithId(assoc, transaction);
  transaction.fields<MeetingStep>().on_collab_meeting = monitorConferenceWithMeeting;
  transaction.on_cancel = abandonStart;
  return queryConferenceWithSessKey(assoc, transaction, key);
}

int stopConferenceMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  auto monitors = assoc.listTransactions();
  std::erase_if(monitors, [&](const Transaction* monitor) {
    const auto* conference = monitor->find<MonitoredConference>();
    return conference == nullptr || !conference->isNamedBy(parameters) || !isStartingOrRunning(*monitor);
  });
  for (const auto* monitor : monitors) assoc.debug("cancel ", monitor->ID);
  stopEventStreamerMonitors(assoc, monitors);
  return result(assoc, transaction, monitors.empty() ? kNoSuchConference : ResultCode::none());
}

}  // namespace pal::velmor_ostrel
