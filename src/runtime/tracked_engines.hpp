// The engines as the runtime shows them to the layer. Each passes its calls on to the embedder's, and notes in the
// transaction what is now owed to it, so that no engine has to know the rules of a transaction's life.
#pragma once

#include <memory>

#include "pal/host/engines.hpp"
#include "runtime/live_transaction.hpp"

namespace pal {

/// Whether the user agent sends this to a transaction as the answer to one of its queries, rather than as news.
bool isSipAnswer(std::string_view name);

/// Notes that an answer of that name has come. False when no query of the transaction awaits one.
bool takeSipAnswer(EngineHolds& holds, std::string_view name);

class TrackedEngines {
 public:
  TrackedEngines(const Engines& engines, TransactionTable& table);

  const Engines& engines() const { return engines_; }

 private:
  std::unique_ptr<SipUserAgent> pjsip_;
  std::unique_ptr<CstaTransport> sipcsta_;
  std::unique_ptr<RestClient> velmor_ostrel_;
  std::unique_ptr<DnsResolver> dns_resolver_;
  Engines engines_;
};

}  // namespace pal
