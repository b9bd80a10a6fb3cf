// The runtime's transactions, with all that keeps each alive.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pal/host/gateway.hpp"
#include "pal/host/host.hpp"
#include "pal/host/transaction.hpp"
#include "pal/runtime/clock.hpp"

namespace pal {

/// Ordered by deadline, and among equals by when they were armed.
struct ArmedTimer {
  Duration deadline;
  std::uint64_t serial;

  auto operator<=>(const ArmedTimer&) const = default;
};

class TransactionTable;

class LiveTransaction final : public Transaction {
 public:
  LiveTransaction(TransactionTable& table, std::uint64_t serial, std::string_view id, std::string_view method_name);

  /// Every transaction that the runtime's layer hands back is one of these.
  static LiveTransaction& of(Transaction& transaction) { return static_cast<LiveTransaction&>(transaction); }

  void restartTimer(Duration delay, TimerKind kind) override;
  void stopTimer() override;
  void keepTimer() override { stop_timer_after_cancel = false; }
  bool hasResult() const override { return has_result; }
  bool cancelled() const override { return was_cancelled; }

  const std::optional<ArmedTimer>& timer() const { return timer_; }
  /// Its timer is armed, or the gateway's record says that an engine holds it.
  bool isHeld() const { return timer_ || Gateway::holds(*this); }

  /// Creation order: a later transaction has a greater serial.
  const std::uint64_t serial;
  bool has_result = false;
  bool was_cancelled = false;
  bool in_cancel_handler = false;
  bool stop_timer_after_cancel = false;

 private:
  friend class TransactionTable;

  /// How its answer was filed: absent, or without a callID, or under this one.
  enum class AnswerFiling : std::uint8_t { None, Unnamed, Named };

  TransactionTable& table_;
  std::optional<ArmedTimer> timer_;
  AnswerFiling answer_filing_ = AnswerFiling::None;
  std::string answer_call_id_;
  /// What it was filed as following, from its RecordingCall.
  RecordingCall followed_;
  bool touched_ = false;
  bool answer_dirty_ = false;
  bool in_reach_ = false;
};

/// Transactions in creation order, by serial.
using Listeners = std::map<std::uint64_t, LiveTransaction*>;

/// The live transactions in creation order, with indexes of what finds them: their ID, their timer and their answer.
/// What they listen for is the gateway's. Nothing here grows with the live transactions faster than their logarithm,
/// but `all`.
class TransactionTable {
 public:
  explicit TransactionTable(const Clock& clock) : clock_(clock) {}

  /// Runs for each transaction as it is made.
  void onCreate(std::function<void(LiveTransaction&)> created) { on_create_ = std::move(created); }

  LiveTransaction& create(std::string_view id, std::string_view method);
  LiveTransaction* find(std::string_view id) const;
  const std::vector<std::unique_ptr<LiveTransaction>>& all() const { return transactions_; }

  /// Notes that what holds the transaction may have changed.
  void touch(LiveTransaction& transaction);

  /// The touched transactions that nothing holds any more, in creation order, and the way to be rid of one.
  std::vector<LiveTransaction*> unheld();
  std::unique_ptr<LiveTransaction> remove(const LiveTransaction& transaction);

  void arm(LiveTransaction& transaction, Duration delay);
  void disarm(LiveTransaction& transaction);
  LiveTransaction* withEarliestTimer() const;

  /// Notes that the layer can reach the transaction, and so change its answer, until the end of the task.
  void reach(LiveTransaction& transaction);
  void reachAll();
  /// At the end of a task nothing is in reach, but what was may have changed since it was last filed.
  void endReach();
  /// The transactions, in creation order, whose answer names the call id as its callID or names no call, and
  /// those of the method that follow that call or none.
  std::vector<LiveTransaction*> ofCall(std::string_view call_id, std::string_view method);
  std::vector<LiveTransaction*> ofMethods(std::span<const std::string_view> methods) const;

 private:
  void fileAnswer(LiveTransaction& transaction, bool add);
  void fileMethod(LiveTransaction& transaction, bool add);
  void refileAnswer(LiveTransaction& transaction);
  void refileAnswers();
  /// Every live transaction through `takes`, in creation order: what the indexes are checked against.
  template <class Takes>
  std::vector<LiveTransaction*> scan(const Takes& takes) const;

  const Clock& clock_;
  std::function<void(LiveTransaction&)> on_create_;
  std::vector<std::unique_ptr<LiveTransaction>> transactions_;
  std::map<std::string, LiveTransaction*, std::less<>> by_id_;
  std::map<ArmedTimer, LiveTransaction*> armed_;
  std::vector<LiveTransaction*> touched_;
  std::uint64_t created_ = 0;
  std::uint64_t timers_armed_ = 0;

  std::map<std::string, Listeners, std::less<>> by_answer_call_id_;
  Listeners answers_without_call_id_;
  // Of each method, those that follow no call, and the others by the call that they follow.
  struct OfMethod {
    Listeners following_none;
    std::map<std::string, Listeners, std::less<>> by_followed_call;
  };
  std::map<std::string, OfMethod, std::less<>> by_method_;
  // Those whose answer may have changed since it was filed, and those that the layer can reach in this task.
  std::vector<LiveTransaction*> answer_dirty_;
  std::vector<LiveTransaction*> in_reach_;
  bool all_answers_dirty_ = false;
  bool all_in_reach_ = false;
};

}  // namespace pal
