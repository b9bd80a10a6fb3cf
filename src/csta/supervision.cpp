#include "csta/supervision.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/monitor.hpp"
#include "csta/parked_requests.hpp"
#include "csta/session.hpp"
#include "csta/snapshot.hpp"
#include "csta/transport.hpp"
#include "main/core/stacks.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kPollWatchdog = 40'000ms;
constexpr auto kRetryAfterNetworkChange = 500ms;
constexpr int kRetriesOfLongBackOff = 5;

struct BackOff {
  int up_to_retries;
  Duration delay;
};

constexpr auto kBackOffs = std::to_array<BackOff>({
    {5, 1s},
    {10, 60s},
    {15, 300s},
    {std::numeric_limits<int>::max(), 900s},
});

Duration backOffAfter(int retries) {
  return std::ranges::find_if(kBackOffs, [&](const BackOff& row) { return retries <= row.up_to_retries; })->delay;
}

// The timer of a monitor that was cancelled, or whose call has ended, still expires once.
bool monitorRuns(Transaction& transaction) {
  return isDeviceMonitor(transaction) ? hasCstaState(transaction) : monitorIdOf(transaction).has_value();
}

int reportOutage(Association& assoc, Transaction& transaction, std::string_view name, TextView status,
                 std::optional<Duration> wake) {
  const auto information = newInformation({optionalElement("status", status)});
  if (wake) information.appendText("msToWakeup", wake->count());
  return progress(assoc, transaction, name, withStack(information));
}

int reportRestart(Association& assoc, Transaction& transaction, std::optional<Duration> timeout) {
  return reportOutage(assoc, transaction, "MonitorRestart", std::nullopt, timeout);
}

int reattachWithMonitorResponse(Association& assoc, Transaction& transaction, const Element&) {
  transaction.on_response = nullptr;
  if (!monitorRuns(transaction)) return 0;
  const auto timeout = armStartTimeout(assoc, transaction);
  const auto& device = transaction.fields<Monitor>().monitor_uri;
  if (!device) return 0;

  stateOf(transaction) = State::MonitorStartRequested;
  const auto request = newMonitorStartRequest(*device);
  // A monitor that the server refused has stopped listening.
  if (submit(assoc, transaction, request) >= 0 && !isListening(assoc, transaction)) listen(assoc, transaction, request);
  return reportRestart(assoc, transaction, timeout);
}

// A poll that stays unanswered is a fault of the session, which the others that use it learn of.
int pollWatchdog(Association& assoc, Transaction& transaction, const Element& unused) {
  if (!monitorRuns(transaction)) return 0;
  // A poll that a close has dropped already is no news of the session that followed.
  if (Gateway::awaitsCstaService(transaction) && !usedSessionClosed(assoc, transaction)) {
    sessionFault(assoc, transaction);
  }
  return reattachWithMonitor(assoc, transaction, unused);
}

// The server answers another monitor in this session.
bool anotherMonitorWorks(const Association& assoc, const Transaction& monitor) {
  return std::ranges::any_of(assoc.listTransactions(), [&](Transaction* other) {
    if (other == &monitor) return false;
    if (isRunningDeviceMonitor(*other)) return stateOf(*other) == State::MonitorActive;
    return placesCall(*other) && monitorIdOf(*other).has_value();
  });
}

// Whether the session goes on without this monitor's time-out, which then only has it ask again: another's opening
// is still awaited, or a release is under way, or the monitor awaits nothing of its own, or its own start alone has
// failed while the server answers another monitor. Only a late answer to its own request is a loss of the session.
bool sessionGoesOn(Association& assoc, Transaction& monitor) {
  if (opensSession(assoc, monitor)) return false;
  if (sessionChanging(assoc)) return othersOpeningAwaited(assoc) || !sessionOpening(assoc);
  if (!sessionOpen(assoc)) return false;
  return !Gateway::awaitsCstaService(monitor) || anotherMonitorWorks(assoc, monitor);
}

}  // namespace

int reattachWithMonitor(Association& assoc, Transaction& transaction, const Element&) {
  if (!monitorRuns(transaction)) return 0;
  ++transaction.fields<Monitor>().retries;
  const auto timeout = armStartTimeout(assoc, transaction);
  if (sessionOpen(assoc)) return reattachWithMonitorResponse(assoc, transaction, {});
  if (reopenFor(assoc, transaction, reattachWithMonitorResponse) < 0) return handleLoss(assoc, transaction);
  // Only the kind of the request matters for listening. A call goes on listening with its own.
  if (isDeviceMonitor(transaction)) listen(assoc, transaction, newMonitorStartRequest("dontcare"));
  return reportRestart(assoc, transaction, timeout);
}

namespace {

// Monitors that wait for the same server swap only once between them, or two would never get to the other server.
void giveUpOnServer(const Association& assoc, Transaction& transaction) {
  if (std::exchange(transaction.fields<Monitor>().server_given_up, false)) return;
  swapAltServers(assoc);
  for (auto* other : assoc.listTransactions()) {
    if (other != &transaction && other->on_timer == MonitorStartTimeout) {
      other->fields<Monitor>().server_given_up = true;
    }
  }
}

int recoverMonitor(Association& assoc, Transaction& transaction, const Loss& loss) {
  auto& monitor = transaction.fields<Monitor>();
  stateOf(transaction) = State::MonitorLost;
  if (sameText(loss.timestamp, monitor.last_disc_time)) {
    assoc.warn("TransportDisconnected: already processed");
    return 0;
  }
  if (loss.timestamp) monitor.last_disc_time = loss.timestamp;

  if (!loss.closed_by_layer) sessionFault(assoc, transaction);
  const std::string_view name = transaction.reported ? "MonitorLost" : kConnectionError;
  if (monitor.retries == 0) {
    reportOutage(assoc, transaction, name, loss.status, std::nullopt);
    return reattachWithMonitor(assoc, transaction, {});
  }
  const auto delay = backOffAfter(monitor.retries);
  transaction.on_timer = reattachWithMonitor;
  transaction.restartTimer(delay);
  return reportOutage(assoc, transaction, name, loss.status, delay);
}

// An operation that the loss gives its result ends with it. One that had its result before, as a call that was
// established, follows its call on, since its events come again with the next session, unless no session is to come.
// One that the client has cancelled followed its call only to clear it, and the clear is lost.
int failOperation(Association& assoc, Transaction& transaction) {
  if (!transaction.reported && !transaction.hasResult()) return giveUp(assoc, transaction, kConnectionError);
  if (transaction.cancelled()) return giveUp(assoc, transaction, kConnectionError);
  reportOutage(assoc, transaction, kConnectionError, std::nullopt, std::nullopt);
  return sessionWillReopen(assoc) ? 0 : giveUp(assoc, transaction, kConnectionError);
}

}  // namespace

std::optional<Duration> armStartTimeout(const Association& assoc, Transaction& transaction) {
  const auto timeout = requestTimeout(assoc);
  if (timeout) {
    transaction.fields<Monitor>().server_given_up = false;
    transaction.on_timer = MonitorStartTimeout;
    transaction.restartTimer(*timeout);
  }
  return timeout;
}

std::optional<Duration> restartPollTimer(const Association& assoc, Transaction& transaction) {
  const auto interval = pollInterval(assoc);
  if (interval) {
    transaction.fields<Monitor>().poll_timer_active = true;
    transaction.on_timer = pollMonitoredSystemStatus;
    transaction.restartTimer(*interval);
  }
  return interval;
}

std::optional<Wake> noteMonitorAlive(const Association& assoc, Transaction& transaction, const Element& response) {
  transaction.fields<Monitor>().retries = 0;
  transaction.on_timer = nullptr;
  return nextWake(assoc, response, restartPollTimer(assoc, transaction));
}

int MonitorStartTimeout(Association& assoc, Transaction& transaction, const Element& unused) {
  if (!monitorRuns(transaction)) return 0;
  if (sessionGoesOn(assoc, transaction)) return reattachWithMonitor(assoc, transaction, unused);
  assoc.debug("sipcsta: the start of ", transaction.ID, " has timed out");
  giveUpOnServer(assoc, transaction);
  return handleLoss(assoc, transaction);
}

int pollMonitoredSystemStatus(Association& assoc, Transaction& transaction, const Element&) {
  if (!monitorRuns(transaction)) return 0;
  auto& monitor = transaction.fields<Monitor>();
  if (!monitor.poll_timer_active) {
    assoc.error("pollMonitoredSystemStatus: poll timer not active");
    return 0;
  }
  monitor.poll_timer_active = false;
  transaction.on_response = pollMonitoredSystemStatusResponse;
  const auto request = firstPresent(newSnapshotRequest(assoc, transaction), newRequest("RequestSystemStatus"));
  if (submit(assoc, transaction, request) < 0) return reattachWithMonitor(assoc, transaction, {});

  transaction.on_timer = pollWatchdog;
  transaction.restartTimer(kPollWatchdog);
  return reportMonitorActive(assoc, transaction, Wake{.expires = 1, .msToWakeup = kPollWatchdog});
}

int pollMonitoredSystemStatusResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!monitorRuns(transaction)) return 0;
  return reportMonitorActive(assoc, transaction, noteMonitorAlive(assoc, transaction, response));
}

int swapAltServers(const Association& assoc) {
  const auto server = assoc.getChild("server");
  const bool on_alternate = server.getChildText("cstaServerFirst") == concat(kAlternateServer);
  if (!on_alternate && !server.hasAnyChild({"cstaServerNAPTR", "cstaServer2", "cstaServerSRV"})) return kPrimaryServer;
  const int first = on_alternate ? kPrimaryServer : kAlternateServer;
  server.replaceText("cstaServerFirst", first);
  return first;
}

Loss lossFromReport(const Element& report) {
  return {.status = report.getChildText("status"), .timestamp = filledText(report, "timestamp")};
}

Loss lossFromCode(const Association& assoc, int code) {
  const auto* voip = stacks(assoc).voip;
  return {.status = voip != nullptr ? voip->errmsg(assoc, code) : concat("error ", -std::int64_t{code})};
}

int handleLoss(Association& assoc, Transaction& transaction, const Loss& loss) {
  if (isRunningDeviceMonitor(transaction)) return recoverMonitor(assoc, transaction, loss);
  const bool owed_result = !transaction.hasResult() && !isDeviceMonitor(transaction) && !isDetaching(transaction);
  const bool follows = followsCall(transaction) && usesTransport(transaction);
  if (!follows && !owed_result && !checkCstaMonitor(assoc, transaction, "TransportDisconnected")) return 0;
  const int code = failOperation(assoc, transaction);
  noteOperationEnded(assoc);
  return code;
}

// The transport tells each transaction that used the session. The first to hear closes it and tells the others, so
// those that follow have heard of it already.
int TransportDisconnected(Association& assoc, Transaction& transaction, const Element& event) {
  if (heardOfClose(assoc, transaction)) {
    assoc.warn("TransportDisconnected: already processed");
    return 0;
  }
  if (!usedSessionClosed(assoc, transaction)) sessionFault(assoc, transaction);
  auto loss = lossFromReport(event);
  loss.closed_by_layer = true;
  return handleLoss(assoc, transaction, loss);
}

void cutBackOffsShort(const Association& assoc) {
  for (auto* waiting : assoc.listTransactions()) {
    if (waiting->on_timer == reattachWithMonitor && waiting->fields<Monitor>().retries >= kRetriesOfLongBackOff) {
      waiting->restartTimer(kRetryAfterNetworkChange);
    }
  }
}

}  // namespace pal::sipcsta
