// The host that the runtime gives its layer. It carries out the rules of a transaction's life.
#pragma once

#include <deque>
#include <functional>

#include "pal/runtime.hpp"
#include "runtime/live_transaction.hpp"

namespace pal {

class TransactionHost : public Host {
 public:
  static constexpr int kNoSuchId = kCannotCancel;

  TransactionHost(Client& client, const Clock& clock, const Engines& engines, RuntimeOptions options);

  /// Runs the task now, or after those in progress and waiting. Then the transactions that nothing holds are ended.
  void enqueue(std::function<void()> task);

  // The ways into the layer, for use inside a task.
  void startOperation(std::string_view id, std::string_view method, const Element& parameters);
  void deliver(Stack stack, std::string_view handler, LiveTransaction& transaction, const Element& element);
  void expireTimer(LiveTransaction& transaction);
  /// To each listener that the gateway finds, in creation order, each with a copy of its own.
  void sipEvent(const Element& event);
  void cstaEvent(const Element& event);

  TransactionTable& table() { return table_; }
  Gateway& gateway() { return layer_.gateway(); }
  Association& association() { return layer_.association(); }
  const Clock& clock() const { return clock_; }

  void result(Transaction& transaction, const ResultCode& code, Element answer) override;
  void progress(Transaction& transaction, std::string_view name, Element information) override;
  int cancel(std::string_view id) override;
  std::vector<Transaction*> listTransactions() override;
  Transaction* findTransaction(std::string_view id) override;
  std::vector<Transaction*> listTransactionsOfCall(std::string_view call_id, std::string_view method) override;
  std::vector<Transaction*> listTransactionsOfMethods(std::span<const std::string_view> methods) override;
  void makePersistent(std::span<const std::string_view> path) override;
  void makePersistent(std::span<const std::string_view> path, const Element& element) override;
  Instant now() override { return clock_.now(); }
  std::string newUuid() override { return options_.uuids(); }
  bool logs(LogLevel level) const override { return options_.log && level >= options_.log_level; }
  void log(LogLevel level, std::string_view line) override;

 private:
  bool survives(const LiveTransaction& transaction, const auto& step);
  void guarded(LiveTransaction& transaction, const auto& step);
  void failAtOnce(LiveTransaction& transaction, int code);
  void end(LiveTransaction& transaction);

  Client& client_;
  const Clock& clock_;
  RuntimeOptions options_;
  TransactionTable table_;
  Layer layer_;
  std::deque<std::function<void()>> waiting_;
  bool running_ = false;
};

}  // namespace pal
