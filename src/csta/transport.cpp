#include "csta/transport.hpp"

#include <algorithm>
#include <array>

#include "csta/session.hpp"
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

// The stack is wired only when the host supplies the transport.
CstaTransport& transport(const Association& assoc) { return *assoc.engines().sipcsta; }

}  // namespace

bool active(const Association& assoc) { return transport(assoc).active(); }

int submit(Association& assoc, Transaction& transaction, const Element& request, Carrier carrier) {
  if (!maySend(assoc, transaction, request.getName(), ends(request))) return kCancelled;
  if (carrier == Carrier::Session && !acceptsRequest(assoc, transaction)) {
    assoc.debug("sipcsta: ", request.getName(), " of ", transaction.ID, " waits, the session is not open");
    return CstaTransport::kNoSession;
  }
  const int code = transport(assoc).submit(transaction, request, carrier);
  auto& expected = transaction.fields<Expectations>();
  expected.answer = code >= 0;
  if (code >= 0) noteUse(assoc, transaction);
  return code;
}

void listen(Association& assoc, Transaction& transaction, const Element& request) {
  if (!maySend(assoc, transaction, request.getName(), false)) return;
  transport(assoc).listen(transaction, request);
  transaction.fields<Expectations>().events = true;
  noteUse(assoc, transaction);
}

void stoplisten(Association& assoc, Transaction& transaction) {
  transport(assoc).stoplisten(transaction);
  transaction.fields<Expectations>().events = false;
}

int check_network(Association& assoc, Transaction& transaction, const Element& parameters) {
  return transport(assoc).check_network(transaction, parameters);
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

}  // namespace pal::sipcsta
