// One account's session: the tree of its sections, and the way to its host.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pal/host/gateway.hpp"
#include "pal/host/host.hpp"

namespace pal {

/// The children of this element are the sections (`identification`, `server`, `user`, ...). State that is no
/// business of the host's lives in typed fields.
class Association : public Element, public FieldStore {
 public:
  Association(Host& host, const Engines& engines) : Element("association"), host_(host), gateway_(host, engines) {}
  Association(const Association&) = delete;
  Association& operator=(const Association&) = delete;
  ~Association() = default;

  Host& host() const { return host_; }
  /// The only way to the engines.
  Gateway& gateway() const { return gateway_; }

  Instant now() const { return host_.now(); }
  std::string newUuid() const { return host_.newUuid(); }

  /// Cancelled transactions are listed too, for as long as they live.
  std::vector<Transaction*> listTransactions() const { return host_.listTransactions(); }
  Transaction* findTransaction(TextView id) const { return id ? host_.findTransaction(*id) : nullptr; }
  std::vector<Transaction*> listTransactionsOfCall(std::string_view call_id, std::string_view method) const {
    return host_.listTransactionsOfCall(call_id, method);
  }
  std::vector<Transaction*> listTransactionsOfMethods(std::span<const std::string_view> methods) const {
    return host_.listTransactionsOfMethods(methods);
  }
  int cancel(std::string_view id) const { return host_.cancel(id); }

  /// Hands a section, or the element at a longer path, to the host for keeping.
  template <class... Names>
  void makePersistent(const Names&... path) const {
    host_.makePersistent(std::array<std::string_view, sizeof...(path)>{path...});
  }

  /// As makePersistent, with the element that stands at that path.
  template <class... Names>
  void makePersistentAt(const Element& element, const Names&... path) const {
    host_.makePersistent(std::array<std::string_view, sizeof...(path)>{path...}, element);
  }

  /// Puts a section in place of the one of its name, and makes it persistent.
  Element storeSection(Element section) const;

  /// What a reader worked out from the sections and keeps: no part of the account's state, so any reader may bring
  /// it up to date. It must tell by itself when the sections have changed (see Element::revision).
  template <class Memo>
  Memo& memo() const {
    return memos_.fields<Memo>();
  }

  /// Log lines, joined as by concat. Give names and ids: never an element, a request path or a body, which carry
  /// passwords and tokens.
  void debug(const auto&... pieces) const { log(LogLevel::Debug, pieces...); }
  void info(const auto&... pieces) const { log(LogLevel::Info, pieces...); }
  void warn(const auto&... pieces) const { log(LogLevel::Warn, pieces...); }
  void error(const auto&... pieces) const { log(LogLevel::Error, pieces...); }

 private:
  void log(LogLevel level, const auto&... pieces) const {
    if (host_.logs(level)) host_.log(level, concat(pieces...));
  }

  Host& host_;
  mutable Gateway gateway_;
  mutable FieldStore memos_;
};

/// Gives the transaction its result, unless it has one. Returns 0, so that an operation can end with it.
int result(Association& assoc, Transaction& transaction, const ResultCode& code, Element answer = {});

/// Reports progress, before or after the result. Returns 0.
int progress(Association& assoc, Transaction& transaction, std::string_view name, Element information = {});

/// A handler for a slot whose turn needs no action, such as the timer of a lingering transaction.
int ignore(Association& assoc, Transaction& transaction, const Element& element);

}  // namespace pal
