#include "csta/transport.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "pal/host/stopping.hpp"

namespace pal::sipcsta {
namespace {

// The requests that only end what a transaction began.
constexpr auto kEndingRequests = std::to_array<std::string_view>({"MonitorStop", "ClearConnection"});

bool ends(const Element& request) { return std::ranges::count(kEndingRequests, request.getName()) > 0; }

struct Expectations {
  bool answer = false;
  bool events = false;
  bool opening = false;
};

// On the association.
struct Use {
  bool since_reset = false;
  bool closed = false;  // Since the last INVITE that went out.
};

// The stack is wired only when the host supplies the transport.
CstaTransport& transport(const Association& assoc) { return *assoc.engines().sipcsta; }

}  // namespace

bool active(const Association& assoc) { return transport(assoc).active(); }

int submit(Association& assoc, Transaction& transaction, const Element& request, Carrier carrier) {
  if (!maySend(assoc, transaction, request.getName(), ends(request))) return kCancelled;
  const int code = transport(assoc).submit(transaction, request, carrier);
  auto& expected = transaction.fields<Expectations>();
  expected.answer = code >= 0;
  expected.opening = code >= 0 && carrier == Carrier::Invite;
  if (code < 0) return code;
  auto& use = assoc.fields<Use>();
  use.since_reset = true;
  if (carrier == Carrier::Invite) use.closed = false;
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
bool close(Association& assoc, Transaction& transaction) {
  if (std::exchange(assoc.fields<Use>().closed, true)) return false;
  transport(assoc).close(transaction);
  return true;
}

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
