#include "main/rest_core/event_channel.hpp"

#include <algorithm>

#include "main/core/stacks.hpp"
#include "main/rest_core/http_error.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kLossWatch = 604'800'000ms;
constexpr auto kReattachAnswerWait = 90'000ms;

struct BackOff {
  int from_retry;
  Duration wait;
};

constexpr auto kBackOffs = std::to_array<BackOff>({{16, 900s}, {11, 300s}, {6, 60s}, {1, 1s}});

int onEventStreamerLost(Association& assoc, Transaction& owner, const Element& error);

std::vector<Transaction*> membersOf(const Association& assoc, Transaction& owner) {
  std::vector<Transaction*> members;
  for (const auto& id : owner.fields<StreamChannel>().sharing_transaction_ids) {
    auto* member = assoc.findTransaction(id);
    if (member != nullptr && isRunningMonitor(*member)) members.push_back(member);
  }
  return members;
}

void addESFilters(const Association& assoc, const Element& filters, const Element& request) {
  for (const auto& filter : request.getChild("data", "filters").children()) {
    assoc.debug("addESFilters: ", filter.getName());
    filters.replaceChild(filter);
  }
}

void indicateESMonitorStatus(Association& assoc, Transaction& owner, std::string_view name,
                             const Element& information = newInformation()) {
  information.appendText("stack", kRestStack);
  for (auto* member : membersOf(assoc, owner)) progress(assoc, *member, name, information);
}

int onLateEventStreamerResponse(Association& assoc, Transaction&, const Element&) {
  assoc.warn("onLateEventStreamerResponse");
  return 0;
}

void stopListening(Association& assoc, Transaction& owner) {
  owner.fields<StreamChannel>().on_answer = onLateEventStreamerResponse;
  assoc.gateway().stoplistenRest(owner);
}

void forgetChannel(Transaction& owner) {
  owner.fields<StreamMember>().restart_request = {};
  owner.fields<StreamChannel>().sharing_transaction_ids.clear();
  owner.stopTimer();
}

Element namedEventOrNothing(const Element& event) {
  return event.hasChild("name") ? event.cloneElement("answer") : newAnswer();
}

void reportSuccess(Association& assoc, Transaction& monitor, const Element& message, const Element& answer) {
  monitor.reported = true;
  monitor.fields<StreamMember>().monitor_callbacks.success(assoc, monitor, message, answer);
}

void onDemuxedStreamerEvent(Association& assoc, Transaction& member, const Element& message, const Element& event) {
  if (!member.reported) reportSuccess(assoc, member, message, namedEventOrNothing(event));
  const auto name = event.getChildText("name");
  for (const auto& route : member.fields<StreamMember>().monitor_callbacks.events) {
    if (name == route.name) route.handler(assoc, member, message, event);
  }
  assoc.debug("onDemuxedStreamerEvent: ", name, " for ", member.method, " ", member.ID);
}

int onEventStreamerEvent(Association& assoc, Transaction& owner, const Element& message) {
  auto& channel = owner.fields<StreamChannel>();
  const auto events = message.getChild("events");
  channel.on_error = onEventStreamerLost;

  if (!owner.reported) {
    const bool confirms = message.hasChild("connection");
    reportSuccess(assoc, owner, message,
                  confirms ? message.cloneElement("answer") : namedEventOrNothing(events.getFirstChild()));
  } else if (std::exchange(channel.reattach, false)) {
    indicateESMonitorStatus(assoc, owner, "MonitorActive");
  }

  for (const auto& event : events.children()) {
    for (auto* member : membersOf(assoc, owner)) onDemuxedStreamerEvent(assoc, *member, message, event);
  }
  if (events) channel.retries = 0;
  return 0;
}

int reattachEventStreamer(Association& assoc, Transaction& owner, const Element&) {
  if (!carriesChannel(owner)) return 0;
  auto& channel = owner.fields<StreamChannel>();
  channel.reattach = true;
  ++channel.retries;
  // The renewal under way may never answer, as the channel did not, so the request goes out now with the credentials
  // at hand rather than wait for it.
  if (isWebSocketRequest(parkedRequest(owner))) abandonParkedRequest(owner);
  owner.on_timer = onEventStreamerLost;
  channel.on_error = onEventStreamerLost;
  channel.on_answer = owner.fields<StreamMember>().monitor_callbacks.response;
  owner.restartTimer(kReattachAnswerWait);

  const int code = resubmitESFilters(assoc, owner);
  if (code >= 0) indicateESMonitorStatus(assoc, owner, "MonitorRestart");
  if (code == kNotSent) onEventStreamerLost(assoc, owner, {});
  return 0;
}

int onEventStreamerLost(Association& assoc, Transaction& owner, const Element& error) {
  stopListening(assoc, owner);
  if (!carriesChannel(owner)) return 0;
  const int retries = owner.fields<StreamChannel>().retries;
  assoc.error("onEventStreamerLost");
  assoc.info("onEventStreamerLost: retries ", retries);

  const auto information = newInformation();
  information.appendText("status", error.getChildText("status"));
  if (retries == 0) {
    indicateESMonitorStatus(assoc, owner, "MonitorLost", information);
    return reattachEventStreamer(assoc, owner, {});
  }

  const auto wait =
      std::ranges::find_if(kBackOffs, [&](const BackOff& row) { return retries >= row.from_retry; })->wait;
  owner.on_timer = reattachEventStreamer;
  owner.restartTimer(wait);
  information.appendText("msToWakeup", wait.count());
  indicateESMonitorStatus(assoc, owner, "MonitorLost", information);
  return 0;
}

// Until its first message a channel is not worth re-attaching: all who wait for it get the error.
int onOpeningFailed(Association& assoc, Transaction& owner, const Element& error) {
  const auto status = scanHttpError(error);
  for (auto* member : membersOf(assoc, owner)) {
    member->fields<StreamMember>().left = true;
    member->reported = true;
    member->stopTimer();
    result(assoc, *member, status);
  }
  forgetChannel(owner);
  stopListening(assoc, owner);
  return 0;
}

}  // namespace

bool carriesChannel(const Transaction& transaction) {
  return transaction.find<StreamChannel>() != nullptr && transaction.find<StreamMember>()->restart_request;
}

bool sharesChannel(const Transaction& transaction) {
  if (!carriesChannel(transaction)) return false;
  const auto& members = transaction.find<StreamChannel>()->sharing_transaction_ids;
  return std::ranges::any_of(members, [&](const std::string& id) { return id != transaction.ID; });
}

int openChannel(Association& assoc, Transaction& owner, const Element& request) {
  const auto& callbacks = owner.fields<StreamMember>().monitor_callbacks;
  owner.fields<StreamChannel>() = {
      .sharing_transaction_ids = {owner.ID}, .on_answer = callbacks.response, .on_error = onOpeningFailed};
  owner.on_event = onEventStreamerEvent;

  const int code = callbacks.submit(assoc, owner, request);
  if (code == kNotSent) onOpeningFailed(assoc, owner, newHttpError(kConnectionError));
  return code;
}

int onEventStreamerResponse(Association&, Transaction& owner, const Element&) {
  if (!carriesChannel(owner)) return 0;
  owner.on_timer = onEventStreamerLost;
  owner.restartTimer(kLossWatch, TimerKind::Linger);
  return 0;
}

int resubmitESFilters(Association& assoc, Transaction& owner, const Element& newest) {
  const auto filters = newJsonArray("filters");
  for (auto* member : membersOf(assoc, owner)) {
    addESFilters(assoc, filters, member->fields<StreamMember>().restart_request);
  }
  addESFilters(assoc, filters, newest);

  // The channel request that waits for the owner's new token carries the filters instead, rather than go out twice.
  if (const auto parked = parkedRequest(owner); isWebSocketRequest(parked)) {
    stampMessage(assoc, parked);
    parked.getChild("data").replaceChild(filters);
    return 0;
  }

  const auto& own = owner.fields<StreamMember>();
  const auto request = own.restart_request.cloneElement();
  stampMessage(assoc, request);
  request.getChild("data").replaceChild(filters);
  return own.monitor_callbacks.submit(assoc, owner, request);
}

void cancelEventStreamer(Association& assoc, Transaction& owner) {
  assoc.debug("cancelEventStreamer: ", owner.ID);
  forgetChannel(owner);
  const auto close = websocket_request(assoc, "CLOSE");
  close.replaceChild(newJsonObject("data"));
  submit(assoc, owner, close);
  stopListening(assoc, owner);
}

}  // namespace pal::velmor_ostrel
