#include "rest/call_centre/queue_monitor.hpp"

#include "main/rest_core/operation.hpp"
#include "rest/call_centre/queue_events.hpp"
#include "rest/call_centre/queue_store.hpp"
#include "rest/reload_request.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kNoSuchQueue = "ENOENT: No such call queue";
constexpr std::string_view kNoSuchMonitor = "ENOENT: No such call queue monitor";

Text queueOf(const Element& event) { return memberText(event, "acdId"); }

// An event about no queue concerns every monitor.
constexpr EventSelector kByQueue = {.filter = "ACD", .list = "acdIds", .named = queueOf};

constexpr auto kEvents = std::to_array<EventRoute>({
    {"ACD_CALL", indicateQueueCallEvent, &kByQueue},
    {"ACD_AGENT", indicateQueueAgentEvent, &kByQueue},
    {"ACD_PROVISIONING", indicateQueueProvisioningEvent, &kByQueue},
    {"ACD_CALL_SEEN", indicateAcdCallSeenEvent},
    kReloadRoute,
});

Element acdFilter(const Element& parameters) {
  auto filter = newEventStreamFilter("acdfilter", "ACD");
  const auto queue_ids = filter.appendChild(newJsonArray("acdIds"));
  const auto centre_ids = newJsonArray("ccIds");
  for (const auto& parameter : parameters.children()) {
    const auto id = parameter.textView();
    if (equalsIgnoreCase(parameter.getName(), "callCenterId")) centre_ids.appendChild(newJsonString("id", id));
    if (!equalsIgnoreCase(parameter.getName(), "queueId")) continue;
    if (isDigits(id)) {
      queue_ids.appendChild(newJsonInteger("id", id));
    } else if (longerThan(id, 2)) {
      queue_ids.appendChild(newJsonString("id", id));
    }
  }
  if (centre_ids.hasChildren()) filter.appendChild(centre_ids);
  return filter;
}

QueueMonitor watchOf(const Element& parameters) {
  return {.monitor_callqueue_id = queueIdOf(parameters),
          .monitor_callcenter_id =
              firstPresent(parameters.getChildText("callCenterId"), parameters.getChildText("callCenterID")),
          .filters = acdFilter(parameters)};
}

// The reply to the PING gives the monitor its result even when the queue is quiet.
int monitorCallQueueResponse(Association& assoc, Transaction& owner, const Element& response) {
  onEventStreamerResponse(assoc, owner, response);
  assoc.info("monitorCallQueueResponse: ", owner.ID);
  const auto ping = websocket_request(assoc, "PING");
  ping.getChild("data").appendChild(newJsonString("connection", "established"));
  submit(assoc, owner, ping);
  return 0;
}

int onMonitorCallQueueSuccess(Association& assoc, Transaction& monitor, const Element&, const Element& first_news) {
  const auto answer = newAnswer();
  answer.appendText("callCenterId", monitor.fields<QueueMonitor>().monitor_callcenter_id.value_or(""));
  answer.appendChildrenOf(first_news);
  return result(assoc, monitor, 0, answer);
}

std::vector<Transaction*> monitorsOf(const Association& assoc, TextView queue_id) {
  auto monitors = runningMonitors(assoc, "monitorCallQueue");
  std::erase_if(monitors, [&](Transaction* monitor) {
    return !sameText(monitor->fields<QueueMonitor>().monitor_callqueue_id, queue_id);
  });
  return monitors;
}

}  // namespace

int monitorCallQueue(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto queue_id = queueIdOf(parameters);
  if (!queue_id) return result(assoc, transaction, kMandatoryParameterMissing);
  if (!isAcdQueue(assoc, queue_id)) return result(assoc, transaction, kNoSuchQueue);

  const auto& watch = transaction.fields<QueueMonitor>() = watchOf(parameters);
  return startEventStreamerMonitor(
      assoc, transaction, newChannelRequest(assoc, {watch.filters}),
      {.events = kEvents, .response = monitorCallQueueResponse, .success = onMonitorCallQueueSuccess});
}

int modifyCallQueueMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto queue_id = queueIdOf(parameters);
  if (!queue_id) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto monitors = monitorsOf(assoc, queue_id);
  if (monitors.empty()) return result(assoc, transaction, kNoSuchMonitor);
  if (!isAcdQueue(assoc, queue_id)) return result(assoc, transaction, kNoSuchQueue);

  auto& monitor = *monitors.front();
  assoc.debug("modifyCallQueueMonitor: ", monitor.ID);
  auto watch = watchOf(parameters);
  if (modifyEventStreamerMonitor(assoc, monitor, newChannelRequest(assoc, {watch.filters})) < 0) {
    return result(assoc, transaction, kConnectionError);
  }
  monitor.fields<QueueMonitor>() = std::move(watch);
  return result(assoc, transaction, 0);
}

int stopCallQueueMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto queue_id = queueIdOf(parameters);
  if (!queue_id) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto monitors = monitorsOf(assoc, queue_id);
  for (const auto* monitor : monitors) assoc.debug("stopCallQueueMonitor: ", monitor->ID);
  stopEventStreamerMonitors(assoc, monitors);
  return result(assoc, transaction, monitors.empty() ? kNoSuchMonitor : ResultCode::none());
}

}  // namespace pal::velmor_ostrel
