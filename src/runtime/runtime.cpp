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

// Notes what the entry settles. False when it belongs to a channel that the transaction has left.
bool settleRest(EngineHolds& holds, RestEntry entry, const Element& element, RestOrigin origin) {
  if (entry == RestEntry::on_event) return holds.channel;
  if (origin == RestOrigin::Channel && !holds.channel) return false;

  const bool failed = entry == RestEntry::HttpErrorResponse || entry == RestEntry::Fault;
  const bool answered = entry == RestEntry::on_response && element.getChild("resultCode").textView() != "PARTIAL";
  if (origin == RestOrigin::Request || (origin == RestOrigin::Unknown && holds.http_requests > 0)) {
    if (failed || answered) countAnswer(holds.http_requests);
  } else if (failed) {
    holds.channel = false;
  }
  return true;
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
  if (!isLive(id)) return TransactionHost::kNoSuchId;
  self_->enqueueFor(id, [this](LiveTransaction& transaction) { self_->cancel(transaction.ID); });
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
    self_->deliver(Stack::Voip, std::string(answer.getName()), transaction, answer);
  });
}

void Runtime::cstaAnswer(std::string_view id, Element answer) {
  self_->enqueueFor(id, [this, answer = std::move(answer)](LiveTransaction& transaction) {
    countAnswer(transaction.holds.csta_requests);
    self_->deliver(Stack::Csta, std::string(answer.getName()), transaction, answer);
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
      const bool was_waiting = std::exchange(transaction->holds.csta_requests, 0) > 0;
      if (was_waiting || transaction->holds.csta_event_handler) receivers.push_back(transaction.get());
    }
    for (auto* receiver : receivers) {
      self_->deliver(Stack::Csta, "TransportDisconnected", *receiver, loss.cloneElement());
    }
  });
}

void Runtime::restEntry(std::string_view id, RestEntry entry, Element element, RestOrigin origin) {
  self_->enqueueFor(id, [this, entry, origin, element = std::move(element)](LiveTransaction& transaction) {
    if (settleRest(transaction.holds, entry, element, origin)) {
      self_->deliver(Stack::Rest, nameOf(entry), transaction, element);
    }
  });
}

void Runtime::dnsAnswer(std::string_view id, Element answer) {
  self_->enqueueFor(id, [this, answer = std::move(answer)](LiveTransaction& transaction) {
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
