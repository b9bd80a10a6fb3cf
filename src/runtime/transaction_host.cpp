#include "runtime/transaction_host.hpp"

#include <algorithm>
#include <exception>

namespace pal {

TransactionHost::TransactionHost(Client& client, const Clock& clock, const Engines& engines, RuntimeOptions options)
    : client_(client),
      clock_(clock),
      options_(std::move(options)),
      table_(clock),
      layer_(*this, engines, options_.layer) {
  // The gateway hands events on in the order in which the transactions began.
  table_.onCreate([this](LiveTransaction& created) { gateway().begin(created); });
}

bool TransactionHost::survives(const LiveTransaction& transaction, const auto& step) {
  try {
    step();
    return true;
  } catch (const std::exception& exception) {
    association().error("exception in ", transaction.method, " ", transaction.ID, ": ", exception.what());
  } catch (...) {
    association().error("exception in ", transaction.method, " ", transaction.ID);
  }
  return false;
}

// Whatever the layer is handed may change, so its answer is filed anew before the next search by answer.
void TransactionHost::guarded(LiveTransaction& transaction, const auto& step) {
  table_.reach(transaction);
  if (!survives(transaction, step)) survives(transaction, [&] { result(transaction, kFailed, {}); });
}

void TransactionHost::enqueue(std::function<void()> task) {
  waiting_.push_back(std::move(task));
  if (std::exchange(running_, true)) return;
  while (!waiting_.empty()) {
    const auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
    for (auto* changed : gateway().takeChanged()) table_.touch(LiveTransaction::of(*changed));
    for (auto* transaction : table_.unheld()) end(*transaction);
    table_.endReach();
  }
  running_ = false;
}

void TransactionHost::startOperation(std::string_view id, std::string_view method, const Element& parameters) {
  auto& transaction = table_.create(id, method);
  guarded(transaction, [&] {
    if (method == "attach") {
      association().replaceChild(parameters.getChild("identification"));
      association().replaceChild(parameters.getChild("server"));
    }
    const int code = layer_.call(transaction, parameters);
    if (code < 0 && !transaction.hasResult() && !transaction.timer()) failAtOnce(transaction, code);
  });
}

void TransactionHost::failAtOnce(LiveTransaction& transaction, int code) {
  gateway().stopListening(transaction);
  result(transaction, code, {});
}

void TransactionHost::deliver(Stack stack, std::string_view handler, LiveTransaction& transaction,
                              const Element& element) {
  table_.touch(transaction);
  guarded(transaction, [&] {
    if (!layer_.deliver(stack, handler, transaction, element)) association().debug("no handler for ", handler);
  });
}

void TransactionHost::expireTimer(LiveTransaction& transaction) {
  table_.disarm(transaction);
  guarded(transaction, [&] { layer_.on_timer(transaction); });
}

// The candidates are looked up anew after each delivery, since a receiver may change who listens.
void TransactionHost::sipEvent(const Element& event) {
  auto& door = gateway();
  for (auto* receiver = door.nextSipReceiver(event, nullptr); receiver != nullptr;
       receiver = door.nextSipReceiver(event, receiver)) {
    deliver(Stack::Voip, event.getName(), LiveTransaction::of(*receiver), event.cloneElement());
  }
}

void TransactionHost::cstaEvent(const Element& event) {
  auto& door = gateway();
  std::string handler;
  for (auto* receiver = door.nextCstaReceiver(event, nullptr, handler); receiver != nullptr;
       receiver = door.nextCstaReceiver(event, receiver, handler)) {
    deliver(Stack::Csta, handler, LiveTransaction::of(*receiver), event.cloneElement());
  }
}

void TransactionHost::end(LiveTransaction& transaction) {
  if (!transaction.hasResult() && !transaction.cancelled()) {
    association().warn("nothing holds ", transaction.method, " ", transaction.ID, ", which has no result");
    survives(transaction, [&] { result(transaction, kTimeout, {}); });
  }
  layer_.ended(transaction);
  const auto removed = table_.remove(transaction);
  survives(*removed, [&] { client_.ended(removed->ID); });
}

void TransactionHost::result(Transaction& transaction, const ResultCode& code, Element answer) {
  if (std::exchange(LiveTransaction::of(transaction).has_result, true)) return;
  client_.result(transaction.ID, code, std::move(answer).unshared());
}

void TransactionHost::progress(Transaction& transaction, std::string_view name, Element information) {
  client_.progress(transaction.ID, name, std::move(information).unshared());
}

int TransactionHost::cancel(std::string_view id) {
  auto* transaction = table_.find(id);
  if (transaction == nullptr) return kNoSuchId;
  if (std::exchange(transaction->in_cancel_handler, true)) return 0;

  table_.touch(*transaction);
  transaction->was_cancelled = true;
  transaction->stop_timer_after_cancel = true;
  guarded(*transaction, [&] { layer_.on_cancel(*transaction); });
  if (transaction->stop_timer_after_cancel) table_.disarm(*transaction);
  transaction->in_cancel_handler = false;
  return 0;
}

std::vector<Transaction*> TransactionHost::listTransactions() {
  std::vector<Transaction*> listed;
  listed.reserve(table_.all().size());
  for (const auto& live : table_.all()) listed.push_back(live.get());
  table_.reachAll();
  return listed;
}

Transaction* TransactionHost::findTransaction(std::string_view id) {
  auto* found = table_.find(id);
  if (found != nullptr) table_.reach(*found);
  return found;
}

std::vector<Transaction*> TransactionHost::listTransactionsOfCall(std::string_view call_id, std::string_view method) {
  const auto found = table_.ofCall(call_id, method);
  for (auto* transaction : found) table_.reach(*transaction);
  return {found.begin(), found.end()};
}

std::vector<Transaction*> TransactionHost::listTransactionsOfMethods(std::span<const std::string_view> methods) {
  const auto found = table_.ofMethods(methods);
  for (auto* transaction : found) table_.reach(*transaction);
  return {found.begin(), found.end()};
}

void TransactionHost::makePersistent(std::span<const std::string_view> path) {
  if (options_.storage == nullptr) return;
  Element element = association();
  for (const auto name : path) element = element.getChild(name);
  options_.storage->makePersistent(path, element.cloneElement());
}

// A long list is not searched again for the record that its writer holds.
void TransactionHost::makePersistent(std::span<const std::string_view> path, const Element& element) {
  if (options_.storage != nullptr) options_.storage->makePersistent(path, element.cloneElement());
}

// A peer's text in a line must not be able to forge another.
void TransactionHost::log(LogLevel level, std::string_view line) {
  std::string printable(line);
  std::ranges::replace_if(printable, isControl, ' ');
  try {
    options_.log(level, printable);
  } catch (...) {
    // There is nowhere left to report it, and it must not stop the queue or end a transaction.
    return;
  }
}

}  // namespace pal
