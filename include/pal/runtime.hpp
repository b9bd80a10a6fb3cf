// A ready-made host for one account: it keeps the transactions, runs their timers and routes the engines' news.
//
// When a transaction lives:
//
//  1. It is live and listed while its timer is armed, or an engine holds it: it listens, it owns an open websocket
//     channel, or an HTTP, DNS or CSTA request of its own is unanswered. Its result has no bearing on this.
//  2. Every armed timer fires, whatever its TimerKind.
//  3. When the call in progress returns and nothing holds a transaction, it ends and the client is told. If it has no
//     result and was not cancelled, it first gets "TIMEOUT". An operation that returns a negative number with no result
//     and no timer armed has failed at once: that number is its result, and it stops listening.
//  4. The first result stands, and later ones are dropped. The client gets a snapshot of answers and information.
//  5. `cancel` marks the transaction cancelled and runs `on_cancel` at once. The timer armed before is then stopped,
//     unless the handler armed it anew or asked to keep it. Engines still hold it, so a cancelled call gets its last
//     events and a cancelled channel owner goes on carrying the channel. The runtime gives it no result. A cancel of
//     an ID that is not live, or of a transaction cancelled before, changes nothing and says so in its negative code.
//  6. The list of transactions is a snapshot in creation order, safe to walk while cancelling.
//  7. Calls into the layer come one at a time: what a client or an engine asks from inside a callback is queued.
//  8. Listening is routed by what was listened with. A SIP registration gets the account's events and those of all its
//     calls. A call or transfer gets the events of its calls (by `call_id`, or by the index that `make_call` returned)
//     and of a call that replaces one of them, until they are disconnected, and the status of their transfers. A
//     subscription gets the notifications of the URIs that it subscribed, or all while it has subscribed none. A CSTA
//     listener gets the events that name what its stack says it follows (a monitor's cross reference, a call), or all
//     while it follows nothing. SIP listens add up; a CSTA listen replaces the one before; `stoplisten` ends all of
//     that engine's. Releasing the SIP user agent ends all listening on it, and closing or losing the CSTA session
//     drops its unanswered requests. Each receiver gets an event of its own to change. The layer's gateway keeps what
//     each transaction listens for and awaits, and the runtime asks it.
//  9. An exception never leaves the runtime: it is logged, and the transaction gets "FAILED".
//
// The runtime has no thread of its own, and is for one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pal/layer.hpp"
#include "pal/runtime/clock.hpp"

namespace pal {

/// The application that asks for operations. Elements are its own to keep, and absent when there are none.
class Client {
 public:
  virtual ~Client() = default;

  virtual void result(std::string_view id, const ResultCode& code, const Element& answer) = 0;
  virtual void progress(std::string_view id, std::string_view name, const Element& information) = 0;

  /// Nothing more will come for this ID, which is free again.
  virtual void ended(std::string_view id) = 0;
};

/// Keeps parts of the association between runs. They hold passwords and tokens, so keep them as such.
class Storage {
 public:
  virtual ~Storage() = default;

  /// `element` is a snapshot of what stands at `path`, and absent when nothing does any more.
  virtual void makePersistent(std::span<const std::string_view> path, const Element& element) = 0;
};

struct RuntimeOptions {
  LayerOptions layer = {};
  Storage* storage = nullptr;
  UuidSource uuids = randomUuids();
  LogLevel log_level = LogLevel::Warn;
  std::function<void(LogLevel level, std::string_view line)> log = nullptr;
};

class Runtime {
 public:
  /// The client, the clock, the engines and the storage must outlive the runtime.
  Runtime(Client& client, const Clock& clock, const Engines& engines, RuntimeOptions options = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  /// The account's sections. Put what was kept by the Storage back here before the first call.
  Association& association() const;

  /// Starts an operation on the parameters, or on a copy of them while another handle reaches into them. False, and
  /// nothing happens, when the ID is still live.
  bool call(std::string_view id, std::string_view method, Element parameters = {});

  /// What cancel returns when it changes nothing.
  static constexpr int kNotLive = -2;
  static constexpr int kCancelledBefore = -3;

  /// 0 when the transaction is to be cancelled; kNotLive when the ID is not live (never called, or ended), and
  /// kCancelledBefore when the transaction has been cancelled already, or will be by a cancel that waits its turn.
  int cancel(std::string_view id);

  bool isLive(std::string_view id) const;
  std::vector<std::string> liveTransactions() const;

  /// When runTimers next has work, on the scale of Clock::elapsed.
  std::optional<Duration> nextTimer() const;
  void runTimers();

  // The engines report through these. The name of a SIP or CSTA element names its handler, and news for an ID that
  // is not live is dropped. So is an answer that no request of the transaction awaits, with a debug line: the
  // layer's gateway (pal/host/gateway.hpp) keeps the record of what was sent and tells which request an answer
  // answers. The runtime takes the element over.

  /// An event of the user agent or the handover monitor, for whoever listens for it.
  void sipEvent(Element event);
  /// An answer of the user agent, for the transaction that asked.
  void sipAnswer(std::string_view id, Element answer);

  /// A service's answer (`MonitorStartResponse`) answers the transaction's oldest open request of that service, a SIP
  /// answer whose CSeq names BYE its release, and anything else its oldest open service request. A SIP answer or loss
  /// of the session also reaches a transaction that only listens.
  void cstaAnswer(std::string_view id, Element answer);
  /// A CSTA event, for every listener.
  void cstaEvent(Element event);
  /// The loss of the session, for listeners and open requests.
  void cstaDisconnected(Element loss);

  /// A "PARTIAL" answer leaves its request open. Without an origin, the entry answers what has awaited an answer
  /// longest: the oldest open HTTP request, or the channel's opening frame. Later frames of a channel await nothing.
  /// A host that can tell a request's answer from its channel's says which.
  void restEntry(std::string_view id, RestEntry entry, Element element, RestOrigin origin = RestOrigin::Unknown);
  /// It answers the look-up of the name and type that it names.
  void dnsAnswer(std::string_view id, Element answer);

 private:
  class Implementation;
  std::unique_ptr<Implementation> self_;
};

/// Moves a simulated clock on, stopping at each timer on the way. Not for use inside a callback.
void advance(Runtime& runtime, SimulatedClock& clock, Duration span);

}  // namespace pal
