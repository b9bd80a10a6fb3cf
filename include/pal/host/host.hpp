// What the layer needs of any host, apart from the engines. pal::Runtime is a ready-made one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pal/host/result_code.hpp"
#include "pal/host/transaction.hpp"

namespace pal {

enum class LogLevel : std::uint8_t { Debug, Info, Warn, Error };

/// On a startRecordingCall: the call that it was asked to record, and the call whose events it follows, which the
/// call monitor relates it to. They differ for a recording through a call of its own, and after a replacement.
struct RecordingCall {
  Text recording_callid;
  Text recorded_callid;

  friend bool operator==(const RecordingCall&, const RecordingCall&) = default;
};

/// Whether listTransactionsOfCall(call_id, method) lists this live transaction.
bool concernsCall(const Transaction& transaction, std::string_view call_id, std::string_view method);

class Host {
 public:
  virtual ~Host() = default;

  /// The first result stands and later ones are dropped. The layer may change the element after either call,
  /// through any handle that it has kept: see Element::unshared.
  virtual void result(Transaction& transaction, const ResultCode& code, Element answer) = 0;
  virtual void progress(Transaction& transaction, std::string_view name, Element information) = 0;

  /// What cancel gives for an ID that it cannot cancel.
  static constexpr int kCannotCancel = -2;

  /// Marks the transaction cancelled and runs Layer::on_cancel at once. kCannotCancel for an unknown ID.
  virtual int cancel(std::string_view id) = 0;

  /// The live transactions in creation order. The pointers hold until the host's call into the layer returns.
  virtual std::vector<Transaction*> listTransactions() = 0;
  virtual Transaction* findTransaction(std::string_view id) = 0;
  /// Those of the live transactions, in creation order, that may concern a call by their answer or their method:
  /// every one whose answer names `call_id` as its `callID`, every one with an answer that names no call, and
  /// every one of `method` whose RecordingCall follows or records that call, or follows none. It serves a search that
  /// would otherwise read every answer: a host may keep an index for it, and by default it filters listTransactions.
  virtual std::vector<Transaction*> listTransactionsOfCall(std::string_view call_id, std::string_view method);
  /// The live transactions of any of `methods`, in creation order. A host may keep an index for it, and by default it
  /// filters listTransactions.
  virtual std::vector<Transaction*> listTransactionsOfMethods(std::span<const std::string_view> methods);

  /// Keeps the element at that path of the association beyond this run.
  virtual void makePersistent(std::span<const std::string_view> path) = 0;
  /// The same, for a caller that holds the element at that path already: a host may then keep it without a search.
  virtual void makePersistent(std::span<const std::string_view> path, const Element& /*element*/) {
    makePersistent(path);
  }

  virtual Instant now() = 0;
  virtual std::string newUuid() = 0;

  virtual bool logs(LogLevel level) const = 0;
  virtual void log(LogLevel level, std::string_view line) = 0;
};

}  // namespace pal
