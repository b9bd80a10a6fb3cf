#include "runtime/live_transaction.hpp"

#include <algorithm>

namespace pal {

LiveTransaction::LiveTransaction(TransactionTable& table, std::string_view id, std::string_view method_name)
    : Transaction(std::string(id), std::string(method_name)), table_(table) {}

void LiveTransaction::restartTimer(Duration delay, TimerKind) {
  timer = table_.newTimer(delay);
  keepTimer();
}

LiveTransaction& TransactionTable::create(std::string_view id, std::string_view method) {
  return *transactions_.emplace_back(std::make_unique<LiveTransaction>(*this, id, method));
}

LiveTransaction* TransactionTable::find(std::string_view id) const {
  const auto found = std::ranges::find_if(transactions_, [&](const auto& live) { return live->ID == id; });
  return found != transactions_.end() ? found->get() : nullptr;
}

std::vector<LiveTransaction*> TransactionTable::unheld() const {
  std::vector<LiveTransaction*> found;
  for (const auto& live : transactions_) {
    if (!live->isHeld()) found.push_back(live.get());
  }
  return found;
}

std::unique_ptr<LiveTransaction> TransactionTable::remove(const LiveTransaction& transaction) {
  const auto found = std::ranges::find_if(transactions_, [&](const auto& live) { return live.get() == &transaction; });
  auto removed = std::move(*found);
  transactions_.erase(found);
  return removed;
}

ArmedTimer TransactionTable::newTimer(Duration delay) {
  const auto deadline = saturatingAdd(clock_.elapsed().count(), std::max(delay, Duration::zero()).count());
  return {.deadline = Duration(deadline), .serial = ++timers_armed_};
}

LiveTransaction* TransactionTable::withEarliestTimer() const {
  LiveTransaction* earliest = nullptr;
  for (const auto& live : transactions_) {
    if (live->timer && (earliest == nullptr || live->timer < earliest->timer)) earliest = live.get();
  }
  return earliest;
}

}  // namespace pal
