#include "pal/runtime.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "runtime/transaction_host.hpp"

namespace pal {
namespace {

// In the order of the enumeration.
constexpr auto kRestEntryNames = std::to_array<std::string_view>(
    {"on_response", "on_event", "on_set_cookie", "on_alt_server", "HttpErrorResponse", "Fault"});

void countAnswer(int& open_requests) { open_requests = std::max(open_requests - 1, 0); }

// An answer that no request of the transaction awaits is a peer's mistake. Its handler would take it for the answer
// to a request that the transaction never sent, so it goes no further than the door.
bool awaits(Association& assoc, const LiveTransaction& transaction, std::string_view answer, bool awaited) {
  if (!awaited) assoc.debug("dropped ", answer, " for ", transaction.ID, ", which awaits no such answer");
  return awaited;
}

// What the session tells of itself, rather than of a request, also reaches a transaction that listens through it.
constexpr auto kCstaSessionNews =
    std::to_array<std::string_view>({"SIPErrorResponse", "SIPEmptyResponse", "TransportDisconnected"});

constexpr std::string_view kServiceAnswer = "Response";

// A service's answer settles the oldest open request of that service, and no request of another; an error code or
// what the session tells settles the oldest open request.
bool takeCstaAnswer(EngineHolds& holds, std::string_view name) {
  auto& open = holds.csta_requests;
  const bool session_news = std::ranges::find(kCstaSessionNews, name) != kCstaSessionNews.end();
  if (!session_news && name.ends_with(kServiceAnswer)) {
    const auto request = std::ranges::find(open, name.substr(0, name.size() - kServiceAnswer.size()));
    if (request == open.end()) return false;
    open.erase(request);
    return true;
  }
  if (open.empty()) return session_news && holds.csta_event_handler;
  open.erase(open.begin());
  return true;
}

// An answer that the host does not say the origin of answers what has awaited an answer longest: the channel when its
// answer has been due since before the HTTP requests that are open, else the oldest of those.
RestOrigin originOf(const EngineHolds& holds, RestEntry entry, RestOrigin origin) {
  if (entry == RestEntry::on_event) return RestOrigin::Channel;
  if (origin != RestOrigin::Unknown) return origin;
  const bool channel_first = holds.channel && (holds.http_requests == 0 || holds.channel_answer_first);
  return channel_first ? RestOrigin::Channel : RestOrigin::Request;
}

// A request's answer without a request open, or a channel's without a channel, is awaited by nobody.
bool awaitsRest(const EngineHolds& holds, RestOrigin origin) {
  return origin == RestOrigin::Channel ? holds.channel : holds.http_requests > 0;
}

// Notes what an awaited entry settles.
void settleRest(EngineHolds& holds, RestEntry entry, const Element& element, RestOrigin origin) {
  if (entry == RestEntry::on_event) return;
  const bool failed = entry == RestEntry::HttpErrorResponse || entry == RestEntry::Fault;
  const bool answered = entry == RestEntry::on_response && element.getChild("resultCode").textView() != "PARTIAL";
  if (origin == RestOrigin::Request) {
    if (failed || answered) countAnswer(holds.http_requests);
    return;
  }
  if (failed || answered) holds.channel_answer_first = false;
  if (failed) holds.channel = false;
}

// A transaction may await its request's answer and its channel's at the same time, and the layer keeps one
// continuation for each: the channel's answers go to the channel's own handlers.
std::string_view handlerOf(RestEntry entry, RestOrigin origin) {
  if (origin == RestOrigin::Channel && entry == RestEntry::on_response) return "on_channel_response";
  if (origin == RestOrigin::Channel && entry == RestEntry::HttpErrorResponse) return "on_channel_error";
  return nameOf(entry);
}

}  // namespace

std::string_view nameOf(RestEntry entry) { return kRestEntryNames.at(static_cast<std::size_t>(entry)); }

class Runtime::Implementation : public TransactionHost {
 public:
  using TransactionHost::TransactionHost;

  // Queues a step for one transaction, which may have ended by its turn.
  void enqueueFor(std::string_view id, std::function<void(LiveTransaction&)> step) {
    enqueue([this, id = std::string(id), step = std::move(step)] {
      if (auto* transaction = table().find(id)) step(*transaction);
    });
  }

  // The IDs of operations that were asked for and wait for their turn.
  std::set<std::string, std::less<>> reserved_ids;
  // Those of cancels that wait for their turn.
  std::set<std::string, std::less<>> cancels_queued;
};

Runtime::Runtime(Client& client, const Clock& clock, const Engines& engines, RuntimeOptions options)
    : self_(std::make_unique<Implementation>(client, clock, engines, std::move(options))) {}

Runtime::~Runtime() = default;

Association& Runtime::association() const { return self_->association(); }

// The parameters are copied only while the caller can still reach them.
bool Runtime::call(std::string_view id, std::string_view method, Element parameters) {
  if (isLive(id)) return false;
  self_->reserved_ids.emplace(id);
  self_->enqueue([this, id = std::string(id), method = std::string(method), copy = std::move(parameters).unshared()] {
    self_->reserved_ids.erase(id);
    self_->startOperation(id, method, copy);
  });
  return true;
}

int Runtime::cancel(std::string_view id) {
  static_assert(kNotLive == TransactionHost::kNoSuchId);
  if (!isLive(id)) return kNotLive;
  const auto* const transaction = self_->table().find(id);
  if ((transaction != nullptr && transaction->was_cancelled) || !self_->cancels_queued.emplace(id).second) {
    return kCancelledBefore;
  }
  self_->enqueue([this, id = std::string(id)] {
    self_->cancels_queued.erase(id);
    if (self_->table().find(id) != nullptr) self_->cancel(id);
  });
  return 0;
}

bool Runtime::isLive(std::string_view id) const {
  return self_->table().find(id) != nullptr || self_->reserved_ids.contains(id);
}

std::vector<std::string> Runtime::liveTransactions() const {
  std::vector<std::string> ids;
  for (const auto& transaction : self_->table().all()) ids.push_back(transaction->ID);
  return ids;
}

std::optional<Duration> Runtime::nextTimer() const {
  const auto* transaction = self_->table().withEarliestTimer();
  if (transaction == nullptr) return std::nullopt;
  return transaction->timer()->deadline;
}

// One task for each timer, so that what one expiry ends is gone before the next.
void Runtime::runTimers() {
  self_->enqueue([this] {
    const auto deadline = nextTimer();
    if (!deadline || *deadline > self_->clock().elapsed()) return;
    self_->expireTimer(*self_->table().withEarliestTimer());
    runTimers();
  });
}

void Runtime::sipEvent(Element event) {
  self_->enqueue([this, event = std::move(event)] { self_->sipEvent(event); });
}

void Runtime::sipAnswer(std::string_view id, Element answer) {
  self_->enqueueFor(id, [this, answer = std::move(answer)](LiveTransaction& transaction) {
    const auto name = answer.getName();
    const bool awaited = !isSipAnswer(name) || takeSipAnswer(transaction.holds, name);
    if (awaits(association(), transaction, name, awaited)) self_->deliver(Stack::Voip, name, transaction, answer);
  });
}

void Runtime::cstaAnswer(std::string_view id, Element answer) {
  self_->enqueueFor(id, [this, answer = std::move(answer)](LiveTransaction& transaction) {
    const auto name = answer.getName();
    if (awaits(association(), transaction, name, takeCstaAnswer(transaction.holds, name))) {
      self_->deliver(Stack::Csta, name, transaction, answer);
    }
  });
}

void Runtime::cstaEvent(Element event) {
  self_->enqueue([this, event = std::move(event)] { self_->cstaEvent(event); });
}

// The receivers are settled first: the first of them may close the session and open a new one.
void Runtime::cstaDisconnected(Element loss) {
  self_->enqueue([this, loss = std::move(loss)] {
    std::vector<LiveTransaction*> receivers;
    for (const auto& transaction : self_->table().all()) {
      const bool was_waiting = !std::exchange(transaction->holds.csta_requests, {}).empty();
      if (was_waiting || transaction->holds.csta_event_handler) receivers.push_back(transaction.get());
    }
    for (auto* receiver : receivers) {
      self_->deliver(Stack::Csta, "TransportDisconnected", *receiver, loss.cloneElement());
    }
  });
}

void Runtime::restEntry(std::string_view id, RestEntry entry, Element element, RestOrigin origin) {
  self_->enqueueFor(id, [this, entry, origin, element = std::move(element)](LiveTransaction& transaction) {
    const auto from = originOf(transaction.holds, entry, origin);
    if (!awaits(association(), transaction, nameOf(entry), awaitsRest(transaction.holds, from))) return;
    settleRest(transaction.holds, entry, element, from);
    self_->deliver(Stack::Rest, handlerOf(entry, from), transaction, element);
  });
}

void Runtime::dnsAnswer(std::string_view id, Element answer) {
  self_->enqueueFor(id, [this, answer = std::move(answer)](LiveTransaction& transaction) {
    if (!awaits(association(), transaction, "on_dns_response", transaction.holds.dns_requests > 0)) return;
    countAnswer(transaction.holds.dns_requests);
    self_->deliver(Stack::Rest, "on_dns_response", transaction, answer);
  });
}

void advance(Runtime& runtime, SimulatedClock& clock, Duration span) {
  const auto target = clock.elapsed() + span;
  for (auto next = runtime.nextTimer(); next && *next <= target; next = runtime.nextTimer()) {
    clock.setElapsed(std::max(*next, clock.elapsed()));
    runtime.runTimers();
  }
  clock.setElapsed(target);
}

}  // namespace pal
