#include "csta/transport.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "pal/host/stopping.hpp"

namespace pal::sipcsta {
namespace {

// What the transaction's requests are to the session; what they await is the gateway's record.
struct Expectations {
  bool opening = false;
};

// On the association.
struct Use {
  bool since_reset = false;
  bool closed = false;  // Since the last INVITE that went out.
};

Gateway& transport(const Association& assoc) { return assoc.gateway(); }

}  // namespace

bool active(const Association& assoc) { return transport(assoc).cstaActive(); }

int submit(Association& assoc, Transaction& transaction, const Element& request, Carrier carrier) {
  const int code = transport(assoc).submitCsta(transaction, request, carrier);
  auto& expected = transaction.fields<Expectations>();
  if (code >= 0) expected.opening = carrier == Carrier::Invite;
  if (code < 0) return code;
  auto& use = assoc.fields<Use>();
  use.since_reset = true;
  if (carrier == Carrier::Invite) use.closed = false;
  return code;
}

void listen(Association& assoc, Transaction& transaction, const Element& request) {
  if (transport(assoc).listenCsta(transaction, request) < 0) return;
  transaction.fields<Expectations>();
  assoc.fields<Use>().since_reset = true;
}

void stoplisten(Association& assoc, Transaction& transaction) { transport(assoc).stoplistenCsta(transaction); }

int release(Association& assoc, Transaction& transaction) { return transport(assoc).releaseCsta(transaction); }
bool close(Association& assoc, Transaction& transaction) {
  if (std::exchange(assoc.fields<Use>().closed, true)) return false;
  transport(assoc).closeCsta(transaction);
  return true;
}

bool usesTransport(const Transaction& transaction) { return transaction.find<Expectations>() != nullptr; }

bool isListening(const Association& assoc, const Transaction& transaction) {
  return assoc.gateway().listens(transaction, Engine::sipcsta);
}

bool awaitsAnswer(const Association& assoc, const Transaction& transaction) {
  return assoc.gateway().awaitsCstaService(transaction) && !transaction.hasResult();
}

bool opensSession(const Transaction& transaction) {
  const auto* expected = transaction.find<Expectations>();
  return expected != nullptr && expected->opening;
}

bool takeOpening(Transaction& transaction) { return std::exchange(transaction.fields<Expectations>().opening, false); }

void resetUse(Association& assoc) { assoc.fields<Use>().since_reset = false; }

bool usedSinceReset(const Association& assoc) {
  const auto* use = assoc.find<Use>();
  return use != nullptr && use->since_reset;
}

}  // namespace pal::sipcsta
