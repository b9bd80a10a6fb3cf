#include "csta/transport.hpp"

#include <algorithm>
#include <array>

#include "pal/host/stopping.hpp"

namespace pal::sipcsta {
namespace {

// The requests that only end what a transaction began.
constexpr auto kEndingRequests = std::to_array<std::string_view>({"MonitorStop", "ClearConnection"});

bool ends(const Element& request) { return std::ranges::count(kEndingRequests, request.getName()) > 0; }

struct Expectations {
  bool answer = false;
  bool events = false;
};

// On the association.
struct Use {
  bool since_reset = false;
};

// The stack is wired only when the host supplies the transport.
CstaTransport& transport(const Association& assoc) { return *assoc.engines().sipcsta; }

}  // namespace

bool active(const Association& assoc) { return transport(assoc).active(); }

int submit(Association& assoc, Transaction& transaction, const Element& request, Carrier carrier) {
  if (!maySend(assoc, transaction, request.getName(), ends(request))) return kCancelled;
  const int code = transport(assoc).submit(transaction, request, carrier);
  transaction.fields<Expectations>().answer = code >= 0;
  if (code >= 0) assoc.fields<Use>().since_reset = true;
  return code;
}

void listen(Association& assoc, Transaction& transaction, const Element& request) {
  if (!maySend(assoc, transaction, request.getName(), false)) return;
  transport(assoc).listen(transaction, request);
  transaction.fields<Expectations>().events = true;
  assoc.fields<Use>().since_reset = true;
}

void stoplisten(Association& assoc, Transaction& transaction) {
  transport(assoc).stoplisten(transaction);
  transaction.fields<Expectations>().events = false;
}

int release(Association& assoc, Transaction& transaction) { return transport(assoc).release(transaction); }
void close(Association& assoc, Transaction& transaction) { transport(assoc).close(transaction); }

bool usesTransport(const Transaction& transaction) { return transaction.find<Expectations>() != nullptr; }

bool isListening(const Transaction& transaction) {
  const auto* expected = transaction.find<Expectations>();
  return expected != nullptr && expected->events;
}

bool awaitsAnswer(const Transaction& transaction) {
  const auto* expected = transaction.find<Expectations>();
  return expected != nullptr && expected->answer && !transaction.hasResult();
}

void noteAnswer(Transaction& transaction) { transaction.fields<Expectations>().answer = false; }

void resetUse(Association& assoc) { assoc.fields<Use>().since_reset = false; }

bool usedSinceReset(const Association& assoc) {
  const auto* use = assoc.find<Use>();
  return use != nullptr && use->since_reset;
}

}  // namespace pal::sipcsta
