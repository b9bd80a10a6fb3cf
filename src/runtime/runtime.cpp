#include "pal/runtime.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "runtime/transaction_host.hpp"

namespace pal {
namespace {

// An answer that no request of the transaction awaits is a peer's mistake. Its handler would take it for the answer
// to a request that the transaction never sent, so it goes no further than the door.
bool awaits(Association& assoc, const LiveTransaction& transaction, std::string_view answer, bool awaited) {
  if (!awaited) assoc.debug("dropped ", answer, " for ", transaction.ID, ", which awaits no such answer");
  return awaited;
}

// A transaction may await its request's answer and its channel's at the same time, and the layer keeps one
// continuation for each: the channel's answers go to the channel's own handlers.
std::string_view handlerOf(RestEntry entry, RestOrigin origin) {
  if (origin == RestOrigin::Channel && entry == RestEntry::on_response) return "on_channel_response";
  if (origin == RestOrigin::Channel && entry == RestEntry::HttpErrorResponse) return "on_channel_error";
  return nameOf(entry);
}

}  // namespace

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
    const bool awaited = self_->gateway().takeSipAnswer(transaction, name);
    if (awaits(association(), transaction, name, awaited)) self_->deliver(Stack::Voip, name, transaction, answer);
  });
}

void Runtime::cstaAnswer(std::string_view id, Element answer) {
  self_->enqueueFor(id, [this, answer = std::move(answer)](LiveTransaction& transaction) {
    const auto name = answer.getName();
    if (awaits(association(), transaction, name, self_->gateway().takeCstaAnswer(transaction, answer))) {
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
    for (auto* receiver : self_->gateway().loseCstaSession()) {
      self_->deliver(Stack::Csta, "TransportDisconnected", LiveTransaction::of(*receiver), loss.cloneElement());
    }
  });
}

void Runtime::restEntry(std::string_view id, RestEntry entry, Element element, RestOrigin origin) {
  self_->enqueueFor(id, [this, entry, origin, element = std::move(element)](LiveTransaction& transaction) {
    const auto delivery = self_->gateway().takeRestEntry(transaction, entry, element, origin);
    if (!awaits(association(), transaction, nameOf(entry), delivery.awaited)) return;
    // The answer goes to the continuation of the request that it answers.
    if (delivery.on_response != nullptr) transaction.on_response = delivery.on_response;
    if (delivery.on_http_error != nullptr) transaction.on_http_error = delivery.on_http_error;
    self_->deliver(Stack::Rest, handlerOf(entry, delivery.origin), transaction, element);
  });
}

void Runtime::dnsAnswer(std::string_view id, Element answer) {
  self_->enqueueFor(id, [this, answer = std::move(answer)](LiveTransaction& transaction) {
    if (!awaits(association(), transaction, "on_dns_response", self_->gateway().takeDnsAnswer(transaction, answer))) {
      return;
    }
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
