// The runtime's transactions, with all that keeps each alive.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pal/host/transaction.hpp"
#include "pal/runtime/clock.hpp"
#include "runtime/sip_listening.hpp"

namespace pal {

/// What the engines owe a transaction. Whoever changes it calls TransactionTable::touch (or, for its SIP listening,
/// TransactionTable::refileSip), so that the table's indexes follow.
struct EngineHolds {
  SipListening sip;
  Text csta_event_handler;
  /// The services of the CSTA requests that await an answer, oldest first. A BYE has none.
  std::vector<std::string> csta_requests;
  int http_requests = 0;
  int dns_requests = 0;
  bool channel = false;
  /// The channel's answer is due, and was so before any HTTP request of the transaction was sent.
  bool channel_answer_first = false;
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
  LiveTransaction(TransactionTable& table, std::uint64_t serial, std::string_view id, std::string_view method_name);

  /// Every transaction that the runtime's layer hands back is one of these.
  static LiveTransaction& of(Transaction& transaction) { return static_cast<LiveTransaction&>(transaction); }

  void restartTimer(Duration delay, TimerKind kind) override;
  void stopTimer() override;
  void keepTimer() override { stop_timer_after_cancel = false; }
  bool hasResult() const override { return has_result; }
  bool cancelled() const override { return was_cancelled; }

  const std::optional<ArmedTimer>& timer() const { return timer_; }
  bool isHeld() const { return timer_ || holds.any(); }

  /// Creation order: a later transaction has a greater serial.
  const std::uint64_t serial;
  EngineHolds holds;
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
  SipListening::Keys sip_filed_;
  AnswerFiling answer_filing_ = AnswerFiling::None;
  std::string answer_call_id_;
  bool touched_ = false;
  bool answer_dirty_ = false;
  bool in_reach_ = false;
};

/// Transactions in creation order, by serial.
using Listeners = std::map<std::uint64_t, LiveTransaction*>;

/// The live transactions in creation order, with indexes of what finds them: their ID, their timer, and what they
/// listen for. Nothing here grows with the live transactions faster than their logarithm, but `all`.
class TransactionTable {
 public:
  explicit TransactionTable(const Clock& clock) : clock_(clock) {}

  LiveTransaction& create(std::string_view id, std::string_view method);
  LiveTransaction* find(std::string_view id) const;
  const std::vector<std::unique_ptr<LiveTransaction>>& all() const { return transactions_; }

  /// Notes that what holds the transaction may have changed.
  void touch(LiveTransaction& transaction);
  void touchAll();

  /// The touched transactions that nothing holds any more, in creation order, and the way to be rid of one.
  std::vector<LiveTransaction*> unheld();
  std::unique_ptr<LiveTransaction> remove(const LiveTransaction& transaction);

  void arm(LiveTransaction& transaction, Duration delay);
  void disarm(LiveTransaction& transaction);
  LiveTransaction* withEarliestTimer() const;

  /// Files the transaction anew under what its SIP listening names.
  void refileSip(LiveTransaction& transaction);
  /// The first transaction after `serial` that may listen for the event. SipListening::accept decides.
  LiveTransaction* nextSipCandidate(const SipEventAddress& event, std::uint64_t serial) const;

  /// Follows the transaction's CSTA event handler.
  void refileCsta(LiveTransaction& transaction);
  /// The first CSTA listener after `serial`.
  LiveTransaction* nextCstaListener(std::uint64_t serial) const;

  /// Notes that the layer can reach the transaction, and so change its answer, until the end of the task.
  void reach(LiveTransaction& transaction);
  void reachAll();
  /// At the end of a task nothing is in reach, but what was may have changed since it was last filed.
  void endReach();
  /// The transactions, in creation order, whose answer names the call id as its callID or names no call, and
  /// those of the method.
  std::vector<LiveTransaction*> ofCall(std::string_view call_id, std::string_view method);

 private:
  void fileSip(LiveTransaction& transaction, const SipListening::Keys& keys, bool add);
  void fileAnswer(LiveTransaction& transaction, bool add);
  void refileAnswer(LiveTransaction& transaction);
  void refileAnswers();

  const Clock& clock_;
  std::vector<std::unique_ptr<LiveTransaction>> transactions_;
  std::map<std::string, LiveTransaction*, std::less<>> by_id_;
  std::map<ArmedTimer, LiveTransaction*> armed_;
  std::vector<LiveTransaction*> touched_;
  std::uint64_t created_ = 0;
  std::uint64_t timers_armed_ = 0;

  Listeners sip_account_;
  Listeners sip_notifications_;
  Listeners sip_transfers_;
  std::map<std::string, Listeners, std::less<>> sip_by_call_id_;
  std::map<std::int64_t, Listeners, std::less<>> sip_by_index_;
  Listeners csta_listeners_;

  std::map<std::string, Listeners, std::less<>> by_answer_call_id_;
  Listeners answers_without_call_id_;
  std::map<std::string, Listeners, std::less<>> by_method_;
  // Those whose answer may have changed since it was filed, and those that the layer can reach in this task.
  std::vector<LiveTransaction*> answer_dirty_;
  std::vector<LiveTransaction*> in_reach_;
  bool all_answers_dirty_ = false;
  bool all_in_reach_ = false;
};

}  // namespace pal
