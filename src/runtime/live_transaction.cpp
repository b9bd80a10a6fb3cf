/*
 * Owns the live transactions and keeps the indexes that find them by ID, timer, method and call.
 * Creation files a transaction under its ID and method and marks it as touched and in reach.
 * Indexes that depend on its answer or its followed call are brought up to date lazily: `reach`
 * marks what may change, and `ofCall` refiles the marked ones before it looks. Each transaction
 * remembers how it was filed, so it can be taken out even after its answer has changed. `unheld`
 * reports touched transactions that nothing holds any more, and `remove` gives one up to the
 * caller.
 */
#include "runtime/live_transaction.hpp"

#include <algorithm>

#include "host/lookup_check.hpp"
#include "pal/host/host.hpp"

namespace pal {
namespace {

void file(Listeners& listeners, LiveTransaction& transaction, bool add) {
  if (add) {
    listeners.emplace(transaction.serial, &transaction);
  } else {
    listeners.erase(transaction.serial);
  }
}

// An emptied bucket is dropped, so the index doesn't keep a key for every call that has ever been
// seen. Removing under a key that isn't there does nothing.
template <class Key>
void fileUnder(std::map<Key, Listeners, std::less<>>& index, const Key& key, LiveTransaction& transaction, bool add) {
  if (add) {
    index[key].emplace(transaction.serial, &transaction);
    return;
  }
  const auto bucket = index.find(key);
  if (bucket == index.end()) return;
  bucket->second.erase(transaction.serial);
  if (bucket->second.empty()) index.erase(bucket);
}

}  // namespace

LiveTransaction::LiveTransaction(TransactionTable& table, std::uint64_t serial_number, std::string_view id,
                                 std::string_view method_name)
    : Transaction(std::string(id), std::string(method_name)), serial(serial_number), table_(table) {}

void LiveTransaction::restartTimer(Duration delay, TimerKind) {
  table_.arm(*this, delay);
  // A timer restarted while a cancellation is under way has to outlast it, so the request to stop
  // it afterwards is withdrawn.
  keepTimer();
}

void LiveTransaction::stopTimer() { table_.disarm(*this); }

LiveTransaction& TransactionTable::create(std::string_view id, std::string_view method) {
  // Serials rise and new transactions go to the end, so the vector stays sorted by serial. The
  // binary search in `remove` depends on that.
  auto& created = *transactions_.emplace_back(std::make_unique<LiveTransaction>(*this, ++created_, id, method));
  by_id_.emplace(created.ID, &created);
  fileMethod(created, true);
  // Without this, a transaction that never gets a timer or an engine would not turn up in
  // `unheld`.
  touch(created);
  reach(created);
  // The callback comes last, so it can already find the transaction by its ID.
  if (on_create_) on_create_(created);
  return created;
}

LiveTransaction* TransactionTable::find(std::string_view id) const {
  const auto found = by_id_.find(id);
  return found != by_id_.end() ? found->second : nullptr;
}

void TransactionTable::touch(LiveTransaction& transaction) {
  if (!std::exchange(transaction.touched_, true)) touched_.push_back(&transaction);
}

std::vector<LiveTransaction*> TransactionTable::unheld() {
  std::vector<LiveTransaction*> found;
  // The list is emptied and the marks are cleared, so a transaction that is still held isn't
  // looked at again until something touches it anew.
  for (auto* touched : std::exchange(touched_, {})) {
    touched->touched_ = false;
    if (!touched->isHeld()) found.push_back(touched);
  }
  std::ranges::sort(found, {}, &LiveTransaction::serial);
  return found;
}

// The transaction must be live in this table, since the search result is used as it stands.
// Ownership passes to the caller, so references to the transaction stay valid until the caller
// lets it go.
std::unique_ptr<LiveTransaction> TransactionTable::remove(const LiveTransaction& transaction) {
  const auto found =
      std::ranges::lower_bound(transactions_, transaction.serial, {}, [](const auto& live) { return live->serial; });
  auto removed = std::move(*found);
  transactions_.erase(found);
  by_id_.erase(removed->ID);
  disarm(*removed);
  fileMethod(*removed, false);
  fileAnswer(*removed, false);
  // `disarm` may have just put the transaction on this list, so it is taken off after that call,
  // or a dangling pointer would remain.
  std::erase(touched_, removed.get());
  std::erase(answer_dirty_, removed.get());
  std::erase(in_reach_, removed.get());
  return removed;
}

// Disarming first leaves at most one timer for each transaction. A negative delay counts as zero,
// so at an elapsed 5000 a delay of -20 gives the deadline 5000, and a huge one saturates instead
// of wrapping into the past. The rising timer serial keeps the keys unique when deadlines are
// equal.
void TransactionTable::arm(LiveTransaction& transaction, Duration delay) {
  disarm(transaction);
  const auto deadline = saturatingAdd(clock_.elapsed().count(), std::max(delay, Duration::zero()).count());
  transaction.timer_ = ArmedTimer{.deadline = Duration(deadline), .serial = ++timers_armed_};
  armed_.emplace(*transaction.timer_, &transaction);
}

void TransactionTable::disarm(LiveTransaction& transaction) {
  if (!transaction.timer_) return;
  // The stored timer is the key in `armed_`, so it has to be used before it is reset.
  armed_.erase(*transaction.timer_);
  transaction.timer_.reset();
  // The timer may have been all that held the transaction, so it must be looked at again.
  touch(transaction);
}

LiveTransaction* TransactionTable::withEarliestTimer() const {
  return armed_.empty() ? nullptr : armed_.begin()->second;
}

// The two marks end at different times: reach ends with the task, but the answer stays dirty until
// it has been refiled.
void TransactionTable::reach(LiveTransaction& transaction) {
  if (!std::exchange(transaction.in_reach_, true)) in_reach_.push_back(&transaction);
  if (!std::exchange(transaction.answer_dirty_, true)) answer_dirty_.push_back(&transaction);
}

void TransactionTable::reachAll() {
  // Flags for the whole table spare a walk over it, and also cover transactions made later in the
  // task.
  all_in_reach_ = true;
  all_answers_dirty_ = true;
}

void TransactionTable::endReach() {
  for (auto* reached : std::exchange(in_reach_, {})) reached->in_reach_ = false;
  all_in_reach_ = false;
}

// Goes by the recorded filing and not by the current answer, so the record must not change between
// adding and removing.
void TransactionTable::fileAnswer(LiveTransaction& transaction, bool add) {
  switch (transaction.answer_filing_) {
    case LiveTransaction::AnswerFiling::None: return;
    case LiveTransaction::AnswerFiling::Unnamed: file(answers_without_call_id_, transaction, add); return;
    case LiveTransaction::AnswerFiling::Named:
      fileUnder(by_answer_call_id_, transaction.answer_call_id_, transaction, add);
      return;
  }
}

// A transaction is filed by the call it follows, or among those that follow none, and also under a
// recorded call that differs. Following A with B recorded, it is under both A and B; following
// none with B recorded, it is in `following_none` and under B.
void TransactionTable::fileMethod(LiveTransaction& transaction, bool add) {
  auto& of_method = by_method_[transaction.method];
  const auto& [following, recorded] = transaction.followed_;
  if (following) {
    fileUnder(of_method.by_followed_call, *following, transaction, add);
  } else {
    file(of_method.following_none, transaction, add);
  }
  if (recorded && recorded != following) fileUnder(of_method.by_followed_call, *recorded, transaction, add);
  // The entry was made on first use by the lookup above, and goes again with the last transaction
  // of its method.
  if (!add && of_method.following_none.empty() && of_method.by_followed_call.empty()) {
    by_method_.erase(transaction.method);
  }
}

// What it follows is filed with its answer, since both change only while it is in reach.
void TransactionTable::refileAnswer(LiveTransaction& transaction) {
  const auto* followed = transaction.find<RecordingCall>();
  // Without a RecordingCall the default stands in. The old filing is removed before `followed_` is
  // overwritten, since `fileMethod` finds the buckets by its value.
  if (auto now = followed != nullptr ? *followed : RecordingCall(); now != transaction.followed_) {
    fileMethod(transaction, false);
    transaction.followed_ = std::move(now);
    fileMethod(transaction, true);
  }

  using enum LiveTransaction::AnswerFiling;
  const auto call_id = transaction.answer.getChild("callID");
  auto filing = None;
  if (transaction.answer) filing = call_id ? Named : Unnamed;
  const auto named = call_id.textView();
  // Most of the work is spared when nothing has changed. The call id is compared only for a Named
  // filing, as the others don't use it.
  if (filing == transaction.answer_filing_ && (filing != Named || named == transaction.answer_call_id_)) return;
  fileAnswer(transaction, false);
  transaction.answer_filing_ = filing;
  transaction.answer_call_id_ = named;
  fileAnswer(transaction, true);
}

// What is still in reach may change again after this, so it stays to be filed anew.
void TransactionTable::refileAnswers() {
  if (all_answers_dirty_) {
    for (const auto& live : transactions_) refileAnswer(*live);
    // While everything is still in reach the flag stays set, so the next lookup goes through the
    // whole table again.
    all_answers_dirty_ = all_in_reach_;
  }
  // The predicate also does the refiling. One already handled by the loop above costs little here,
  // as it is found unchanged.
  std::erase_if(answer_dirty_, [&](LiveTransaction* dirty) {
    refileAnswer(*dirty);
    dirty->answer_dirty_ = dirty->in_reach_;
    return !dirty->in_reach_;
  });
}

template <class Takes>
std::vector<LiveTransaction*> TransactionTable::scan(const Takes& takes) const {
  std::vector<LiveTransaction*> found;
  for (const auto& live : transactions_) {
    if (takes(*live)) found.push_back(live.get());
  }
  return found;
}

std::vector<LiveTransaction*> TransactionTable::ofCall(std::string_view call_id, std::string_view method) {
  // The indexes may lag behind the answers, so this has to come before any of them is read.
  refileAnswers();
  std::vector<LiveTransaction*> found;
  const auto collect = [&](const Listeners& listeners) {
    for (const auto& [serial, transaction] : listeners) found.push_back(transaction);
  };
  // An answer that names no call could concern any, so these are candidates whatever the call id.
  collect(answers_without_call_id_);
  if (const auto named = by_answer_call_id_.find(call_id); named != by_answer_call_id_.end()) collect(named->second);
  if (const auto of_method = by_method_.find(method); of_method != by_method_.end()) {
    collect(of_method->second.following_none);
    const auto& followers = of_method->second.by_followed_call;
    if (const auto following = followers.find(call_id); following != followers.end()) collect(following->second);
  }
  // A transaction whose answer names the call and which also follows it is collected twice.
  // Sorting by serial restores creation order and brings such pairs together for `unique`.
  std::ranges::sort(found, {}, &LiveTransaction::serial);
  const auto duplicates = std::ranges::unique(found);
  found.erase(duplicates.begin(), duplicates.end());
  // When enabled, this compares the result with a full scan by `concernsCall`, so the two must
  // express the same rule.
  if constexpr (kCheckLookups) {
    checkLookup("transactions of a call", found,
                scan([&](const LiveTransaction& live) { return concernsCall(live, call_id, method); }),
                concat("call ", call_id, " and method ", method));
  }
  return found;
}

// Each is filed under its method from its creation to its end, whatever it follows.
std::vector<LiveTransaction*> TransactionTable::ofMethods(std::span<const std::string_view> methods) const {
  // No refiling is needed here: an outdated followed call only puts a transaction in another
  // bucket of the same method, and all of that method's buckets are read.
  std::vector<LiveTransaction*> found;
  const auto collect = [&](const Listeners& listeners) {
    for (const auto& [serial, transaction] : listeners) found.push_back(transaction);
  };
  for (const auto method : methods) {
    const auto of_method = by_method_.find(method);
    if (of_method == by_method_.end()) continue;
    collect(of_method->second.following_none);
    for (const auto& [call, followers] : of_method->second.by_followed_call) collect(followers);
  }
  std::ranges::sort(found, {}, &LiveTransaction::serial);
  // Duplicates arise when a transaction is filed under both a followed and a recorded call, or
  // when `methods` names a method twice.
  const auto duplicates = std::ranges::unique(found);
  found.erase(duplicates.begin(), duplicates.end());
  if constexpr (kCheckLookups) {
    checkLookup("transactions of methods", found,
                scan([&](const LiveTransaction& live) { return std::ranges::count(methods, live.method) > 0; }),
                concat(methods.size(), " methods"));
  }
  return found;
}

}  // namespace pal
