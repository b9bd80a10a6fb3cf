// One client request in progress. The host makes and ends it; pal/runtime.hpp has the rules of its lifetime.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "pal/host/element.hpp"
#include "pal/host/field_store.hpp"
#include "pal/host/time.hpp"

namespace pal {

class Association;
class Transaction;

/// The shape of every operation, host entry and continuation. A negative return means that it failed at once.
/// It is a plain function pointer, so it can be compared, captures nothing, and may be replaced while it runs.
using Handler = int (*)(Association& assoc, Transaction& transaction, const Element& element);

/// A hint for hosts that sleep. Every armed timer fires, whatever its kind.
enum class TimerKind : std::uint8_t {
  Guard,   ///< Something is due at the expiry: a time-out, a retry, a periodic step.
  Linger,  ///< The transaction only stays around for late events.
};

/// It holds what every stack uses. All other state is a struct of the unit that needs it: see FieldStore.
/// To refer to another transaction beyond the call in progress, keep its ID.
class Transaction : public FieldStore {
 public:
  Transaction(std::string id, std::string method_name) : ID(std::move(id)), method(std::move(method_name)) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  virtual ~Transaction() = default;

  /// Arms the one timer anew. At its expiry `on_timer` runs.
  virtual void restartTimer(Duration delay, TimerKind kind) = 0;
  void restartTimer(Duration delay) { restartTimer(delay, TimerKind::Guard); }
  virtual void stopTimer() = 0;

  /// For `on_cancel`: the timer that was armed before the cancellation goes on running.
  virtual void keepTimer() = 0;

  virtual bool hasResult() const = 0;
  virtual bool cancelled() const = 0;

  const std::string ID;
  const std::string method;

  std::string stack;      ///< The name of the serving stack, on the transactions that a stack marks as its own.
  Element parameters;     ///< Absent unless the operation keeps them for a later step.
  Element answer;         ///< The answer that is being put together.
  bool reported = false;  ///< A stack's own note that it has answered. hasResult() is the fact.

  Handler on_response = nullptr;
  Handler on_event = nullptr;
  Handler on_timer = nullptr;
  Handler on_cancel = nullptr;
  Handler on_http_error = nullptr;
};

/// Runs a callback slot. An empty one gives 0.
inline int runSlot(Handler slot, Association& assoc, Transaction& transaction, const Element& element = {}) {
  return slot != nullptr ? slot(assoc, transaction, element) : 0;
}

/// A continuation for a step that would send the next request of an operation. Once the client has cancelled, the
/// operation sends nothing more and reports nothing: what its stopping needs belongs to `on_cancel`.
template <Handler Step>
int unlessCancelled(Association& assoc, Transaction& transaction, const Element& element) {
  return transaction.cancelled() ? 0 : Step(assoc, transaction, element);
}

}  // namespace pal
