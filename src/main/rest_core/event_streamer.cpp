#include "main/rest_core/event_streamer.hpp"

#include "main/rest_core/event_channel.hpp"
#include "pal/host/stopping.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kKeepAlive = 1'200'000ms;
constexpr int kIncompatible = -1;
constexpr int kNoChannel = -2;

Transaction* ownerOf(const Association& assoc, Transaction& monitor) {
  auto* owner = assoc.findTransaction(monitor.fields<StreamMember>().websocket_transaction_id);
  return owner != nullptr && carriesChannel(*owner) ? owner : nullptr;
}

// No engine holds a joined monitor, so its timer has to. After a Fault the owner may be gone without a word.
int startSharedESMonitorTimer(Association& assoc, Transaction& monitor, const Element&) {
  if (!isRunningMonitor(monitor)) return 0;
  if (ownerOf(assoc, monitor) == nullptr) return result(assoc, monitor, kConnectionError);
  monitor.restartTimer(kKeepAlive);
  return 0;
}

void leaveChannel(Association& assoc, Transaction& monitor) {
  assoc.debug("onEventStreamerCancel: ", monitor.method, " ", monitor.ID);
  auto* owner = ownerOf(assoc, monitor);
  auto& member = monitor.fields<StreamMember>();
  member.left = true;
  if (owner != &monitor) {
    member.restart_request = {};
    monitor.restartTimer(kKeepAlive, TimerKind::Linger);
  }
  if (owner != nullptr) dismissMember(assoc, *owner, monitor);
}

// A stop runs this twice: itself, and through the cancellation.
int onEventStreamerCancel(Association& assoc, Transaction& monitor, const Element&) {
  if (isRunningMonitor(monitor)) leaveChannel(assoc, monitor);
  if (carriesChannel(monitor)) monitor.keepTimer();
  if (!std::exchange(monitor.reported, true)) result(assoc, monitor, kMonitorCancelled);
  return 0;
}

void becomeMember(Transaction& monitor, const Transaction& owner, const Element& request,
                  const MonitorCallbacks& callbacks) {
  monitor.fields<StreamMember>() = {
      .monitor_callbacks = callbacks, .restart_request = request.cloneElement(), .websocket_transaction_id = owner.ID};
  monitor.on_cancel = onEventStreamerCancel;
}

}  // namespace

int onEventStreamerSuccess(Association& assoc, Transaction& monitor, const Element&, const Element& answer) {
  return result(assoc, monitor, 0, answer);
}

Element newEventStreamFilter(std::string_view kind, std::string_view name) {
  return newJsonObject(kind, {newJsonString("name", name)});
}

Element newChannelRequest(const Association& assoc, std::initializer_list<Element> filters) {
  auto request = websocket_request(assoc, "");
  request.getChild("data").appendChild(newJsonArray("filters", filters));
  return request;
}

int shareESMonitor(Association& assoc, Transaction& monitor, const Element& request,
                   const MonitorCallbacks& callbacks) {
  if (callbacks.submit != submit_authenticated) {
    assoc.warn("shareESMonitor: incompatible callbacks");
    return kIncompatible;
  }
  auto* owner = findSharedChannel(assoc);
  if (owner == nullptr) return kNoChannel;

  assoc.info("shareESMonitor ", monitor.ID, " ", monitor.method, " using existing monitor channel of ", owner->method,
             " ", owner->ID);
  becomeMember(monitor, *owner, request, callbacks);
  monitor.on_timer = startSharedESMonitorTimer;
  monitor.restartTimer(kKeepAlive);
  admitMember(assoc, *owner, monitor);
  return 1;
}

int connectEventStreamer(Association& assoc, Transaction& monitor, const Element& request,
                         const MonitorCallbacks& callbacks) {
  becomeMember(monitor, monitor, request, callbacks);
  return openChannel(assoc, monitor, request);
}

int startEventStreamerMonitor(Association& assoc, Transaction& monitor, const Element& request,
                              const MonitorCallbacks& callbacks) {
  const int joined = shareESMonitor(assoc, monitor, request, callbacks);
  return joined >= 0 ? joined : connectEventStreamer(assoc, monitor, request, callbacks);
}

int modifyEventStreamerMonitor(Association& assoc, Transaction& monitor, const Element& request) {
  auto* owner = ownerOf(assoc, monitor);
  return owner != nullptr ? refilterMember(assoc, *owner, monitor, request) : kNotSent;
}

void stopEventStreamerMonitor(Association& assoc, Transaction& monitor) {
  onEventStreamerCancel(assoc, monitor, {});
  cancelForLayer(assoc, monitor.ID);
}

void stopEventStreamerMonitors(Association& assoc, std::span<Transaction* const> monitors) {
  changeMembers(assoc, [&] {
    for (auto* monitor : monitors) stopEventStreamerMonitor(assoc, *monitor);
  });
}

bool isRunningMonitor(const Transaction& transaction) {
  const auto* member = transaction.find<StreamMember>();
  return member != nullptr && !member->left;
}

std::vector<Transaction*> runningMonitors(const Association& assoc, std::string_view method) {
  auto monitors = assoc.listTransactions();
  std::erase_if(monitors,
                [&](const Transaction* other) { return other->method != method || !isRunningMonitor(*other); });
  return monitors;
}

}  // namespace pal::velmor_ostrel
