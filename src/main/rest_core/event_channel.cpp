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
void membershipChanged(Association& assoc, Transaction& owner, bool changed = false);

// The owner's record of its members is kept apart from the host's list, so a member may be gone.
Transaction* liveMember(const Association& assoc, const std::string& id) {
  auto* member = assoc.findTransaction(id);
  return member != nullptr && isRunningMonitor(*member) ? member : nullptr;
}

std::vector<Transaction*> membersOf(const Association& assoc, Transaction& owner) {
  std::vector<Transaction*> members;
  for (const auto& id : owner.fields<StreamChannel>().members.ids()) {
    if (auto* member = liveMember(assoc, id)) members.push_back(member);
  }
  return members;
}

struct SharedChannels {
  std::vector<std::string> owners;  // In opening order. Those that have stopped carrying are dropped on the way.
};

// While a change of several members is under way, the channels that it changed, which send their requests at its end.
struct PendingResends {
  int depth = 0;
  std::vector<std::string> owners;
};

bool sameJson(const Element& one, const Element& other) {
  if (one.getName() != other.getName() || one.textView() != other.textView() || one.jsonKind() != other.jsonKind()) {
    return false;
  }
  auto theirs = other.getFirstChild();
  for (const auto& mine : one.children()) {
    if (!theirs || !sameJson(mine, theirs)) return false;
    theirs = theirs.getNextChild();
  }
  return !theirs;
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
  auto& channel = owner.fields<StreamChannel>();
  channel.members.clear();
  channel.awaiting_result.clear();
  channel.sent_filters = {};
  owner.stopTimer();
}

Element namedEventOrNothing(const Element& event) {
  return event.hasChild("name") ? event.cloneElement("answer") : newAnswer();
}

void reportSuccess(Association& assoc, Transaction& monitor, const Element& message, const Element& answer) {
  monitor.reported = true;
  monitor.fields<StreamMember>().monitor_callbacks.success(assoc, monitor, message, answer);
}

// A member that ended without leaving leaves when the channel finds it gone: at an event, or before a re-attach asks
// for what the members ask for. False when none is left.
bool forgetLostMembers(Association& assoc, Transaction& owner) {
  auto& channel = owner.fields<StreamChannel>();
  const auto lost = channel.members.keepIf([&](const std::string& id) { return liveMember(assoc, id) != nullptr; });
  for (const auto seq : lost) {
    assoc.debug("a member of the channel of ", owner.ID, " is gone");
    channel.awaiting_result.erase(seq);
  }
  return !channel.members.empty();
}

void deliverEvent(Association& assoc, Transaction& member, StreamHandler handler, bool awaits, const Element& message,
                  const Element& event) {
  if (awaits && !member.reported) reportSuccess(assoc, member, message, namedEventOrNothing(event));
  if (handler != nullptr) handler(assoc, member, message, event);
  assoc.debug("onDemuxedStreamerEvent: ", event.getChildText("name"), " for ", member.method, " ", member.ID);
}

// The members that await their result get it with the first event, whatever it is. Those that asked for the event hear
// it, in joining order.
void demultiplex(Association& assoc, Transaction& owner, const Element& message, const Element& event,
                 std::vector<ChannelMembers::Hearer>& hearers) {
  auto& channel = owner.fields<StreamChannel>();
  hearers.clear();
  channel.members.hearersOf(event, hearers);
  const auto awaiting = std::exchange(channel.awaiting_result, {});
  if (hearers.empty()) assoc.debug("onEventStreamerEvent: nobody asked for ", event.getChildText("name"));

  bool lost = false;
  auto heard = hearers.begin();
  auto waiting = awaiting.begin();
  while (heard != hearers.end() || waiting != awaiting.end()) {
    const bool hears = heard != hearers.end() && (waiting == awaiting.end() || heard->seq <= waiting->first);
    const bool awaits = waiting != awaiting.end() && (heard == hearers.end() || waiting->first <= heard->seq);
    if (auto* member = liveMember(assoc, hears ? heard->id : waiting->second)) {
      deliverEvent(assoc, *member, hears ? heard->handler : nullptr, awaits, message, event);
    } else {
      lost = true;
    }
    if (hears) ++heard;
    if (awaits) ++waiting;
  }
  if (!lost) return;
  if (forgetLostMembers(assoc, owner)) {
    membershipChanged(assoc, owner);
  } else {
    cancelEventStreamer(assoc, owner);
  }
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

  std::vector<ChannelMembers::Hearer> hearers;
  for (const auto& event : events.children()) demultiplex(assoc, owner, message, event, hearers);
  if (events) channel.retries = 0;
  return 0;
}

// Sends the owner's request again with what its members ask for now.
int resubmitESFilters(Association& assoc, Transaction& owner, const Element& filters) {
  auto& channel = owner.fields<StreamChannel>();

  // The channel request that waits for the owner's new token carries the filters instead, rather than go out twice.
  if (const auto parked = parkedRequest(owner); isWebSocketRequest(parked)) {
    stampMessage(assoc, parked);
    parked.getChild("data").replaceChild(filters.cloneElement());
    channel.sent_filters = filters;
    return 0;
  }

  const auto& own = owner.fields<StreamMember>();
  const auto request = own.restart_request.cloneElement();
  stampMessage(assoc, request);
  request.getChild("data").replaceChild(filters.cloneElement());
  const int code = own.monitor_callbacks.submit(assoc, owner, request);
  if (code >= 0) channel.sent_filters = filters;
  return code;
}

// Unless `changed` tells that the filters differ from those sent last, a change of membership that leaves them as they
// were sends nothing.
int resubmitIfChanged(Association& assoc, Transaction& owner, bool changed = false) {
  const auto& channel = owner.fields<StreamChannel>();
  const auto filters = channel.members.combinedFilters();
  return !changed && sameJson(filters, channel.sent_filters) ? 0 : resubmitESFilters(assoc, owner, filters);
}

// The channel asks for what its members ask for now: at once, or at the end of the change of membership under way.
void membershipChanged(Association& assoc, Transaction& owner, bool changed) {
  auto& pending = assoc.fields<PendingResends>();
  if (pending.depth == 0) {
    resubmitIfChanged(assoc, owner, changed);
  } else if (std::ranges::count(pending.owners, owner.ID) == 0) {
    pending.owners.push_back(owner.ID);
  }
}

int reattachEventStreamer(Association& assoc, Transaction& owner, const Element&) {
  if (!carriesChannel(owner)) return 0;
  if (!forgetLostMembers(assoc, owner)) {
    cancelEventStreamer(assoc, owner);
    return 0;
  }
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

  const int code = resubmitESFilters(assoc, owner, channel.members.combinedFilters());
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
  return transaction.find<StreamChannel>()->members.hasMemberBut(transaction.ID);
}

int openChannel(Association& assoc, Transaction& owner, const Element& request) {
  auto& own = owner.fields<StreamMember>();
  const auto& callbacks = own.monitor_callbacks;
  auto& channel = owner.fields<StreamChannel>() = {.on_answer = callbacks.response, .on_error = onOpeningFailed};
  own.seq = channel.members.join(owner.ID, own.restart_request.getChild("data", "filters"), callbacks.events).seq;
  channel.sent_filters = channel.members.combinedFilters();
  owner.on_event = onEventStreamerEvent;
  if (callbacks.submit == submit_authenticated) assoc.fields<SharedChannels>().owners.push_back(owner.ID);

  const int code = callbacks.submit(assoc, owner, request);
  if (code == kNotSent) onOpeningFailed(assoc, owner, newHttpError(notSentError(owner)));
  return code;
}

int onEventStreamerResponse(Association&, Transaction& owner, const Element&) {
  if (!carriesChannel(owner)) return 0;
  owner.on_timer = onEventStreamerLost;
  owner.restartTimer(kLossWatch, TimerKind::Linger);
  return 0;
}

Transaction* findSharedChannel(Association& assoc) {
  auto& owners = assoc.fields<SharedChannels>().owners;
  std::erase_if(owners, [&](const std::string& id) {
    const auto* owner = assoc.findTransaction(id);
    return owner == nullptr || !carriesChannel(*owner);
  });
  return owners.empty() ? nullptr : assoc.findTransaction(owners.front());
}

void admitMember(Association& assoc, Transaction& owner, Transaction& member) {
  auto& channel = owner.fields<StreamChannel>();
  auto& joining = member.fields<StreamMember>();
  const auto joined = channel.members.join(member.ID, joining.restart_request.getChild("data", "filters"),
                                           joining.monitor_callbacks.events);
  joining.seq = joined.seq;
  channel.awaiting_result.emplace(joining.seq, member.ID);
  if (joined.changed) membershipChanged(assoc, owner, true);
}

int refilterMember(Association& assoc, Transaction& owner, Transaction& member, const Element& request) {
  auto& channel = owner.fields<StreamChannel>();
  auto& own = member.fields<StreamMember>();
  const auto stored = request.cloneElement();
  channel.members.refilter(own.seq, stored.getChild("data", "filters"));
  const int code = resubmitIfChanged(assoc, owner);
  if (code < 0) {
    channel.members.refilter(own.seq, own.restart_request.getChild("data", "filters"));
    return code;
  }
  own.restart_request = stored;
  return code;
}

void dismissMember(Association& assoc, Transaction& owner, Transaction& member) {
  auto& channel = owner.fields<StreamChannel>();
  const auto seq = member.fields<StreamMember>().seq;
  channel.members.leave(seq);
  channel.awaiting_result.erase(seq);
  if (channel.members.empty()) {
    cancelEventStreamer(assoc, owner);
    return;
  }
  if (&member == &owner && assoc.host().logs(LogLevel::Info)) {
    for (const auto& id : channel.members.ids()) assoc.info("onEventStreamerCancel: ", id, " still sharing");
  }
  membershipChanged(assoc, owner);
}

void changeMembers(Association& assoc, const std::function<void()>& change) {
  auto& pending = assoc.fields<PendingResends>();
  ++pending.depth;
  try {
    change();
  } catch (...) {
    --pending.depth;
    throw;
  }
  if (--pending.depth > 0) return;
  for (const auto& id : std::exchange(pending.owners, {})) {
    auto* owner = assoc.findTransaction(id);
    if (owner != nullptr && carriesChannel(*owner)) resubmitIfChanged(assoc, *owner);
  }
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
