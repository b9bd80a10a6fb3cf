// The runtime's transactions, with all that keeps each alive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pal/host/transaction.hpp"
#include "pal/runtime/clock.hpp"
#include "runtime/sip_listening.hpp"

namespace pal {

/// What the engines owe a transaction.
struct EngineHolds {
  SipListening sip;
  Text csta_event_handler;
  /// The services of the CSTA requests that await an answer, oldest first. A BYE has none.
  std::vector<std::string> csta_requests;
  int http_requests = 0;
  int dns_requests = 0;
  bool channel = false;
  /// The user agent's answers that queries of the transaction await, by name. They do not hold it: its timer does.
  std::vector<std::string> sip_answers;

  bool any() const {
    return sip.any() || csta_event_handler || !csta_requests.empty() || http_requests > 0 || dns_requests > 0 ||
           channel;
  }
};

/// Ordered by deadline, and among equals by when they were armed.
struct ArmedTimer {
  Duration deadline;
  std::uint64_t serial;

  auto operator<=>(const ArmedTimer&) const = default;
};

class TransactionTable;

class LiveTransaction final : public Transaction {
 public:
  LiveTransaction(TransactionTable& table, std::string_view id, std::string_view method_name);

  /// Every transaction that the runtime's layer hands back is one of these.
  static LiveTransaction& of(Transaction& transaction) { return static_cast<LiveTransaction&>(transaction); }

  void restartTimer(Duration delay, TimerKind kind) override;
  void stopTimer() override { timer.reset(); }
  void keepTimer() override { stop_timer_after_cancel = false; }
  bool hasResult() const override { return has_result; }
  bool cancelled() const override { return was_cancelled; }

  bool isHeld() const { return timer || holds.any(); }

  EngineHolds holds;
  std::optional<ArmedTimer> timer;
  bool has_result = false;
  bool was_cancelled = false;
  bool in_cancel_handler = false;
  bool stop_timer_after_cancel = false;

 private:
  TransactionTable& table_;
};

/// The live transactions in creation order.
class TransactionTable {
 public:
  explicit TransactionTable(const Clock& clock) : clock_(clock) {}

  LiveTransaction& create(std::string_view id, std::string_view method);
  LiveTransaction* find(std::string_view id) const;
  const std::vector<std::unique_ptr<LiveTransaction>>& all() const { return transactions_; }

  /// The transactions that nothing holds any more, and the way to be rid of one.
  std::vector<LiveTransaction*> unheld() const;
  std::unique_ptr<LiveTransaction> remove(const LiveTransaction& transaction);

  ArmedTimer newTimer(Duration delay);
  LiveTransaction* withEarliestTimer() const;

 private:
  const Clock& clock_;
  std::vector<std::unique_ptr<LiveTransaction>> transactions_;
  std::uint64_t timers_armed_ = 0;
};

}  // namespace pal
