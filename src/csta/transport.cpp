#include "csta/transport.hpp"

#include "csta/call_events.hpp"
#include "csta/fields.hpp"
#include "csta/session.hpp"

namespace pal::sipcsta {
namespace {

// Marks a transaction that has used the door. What its requests await is the gateway's record.
struct Expectations {};

Gateway& transport(const Association& assoc) { return assoc.gateway(); }

}  // namespace

bool active(const Association& assoc) { return transport(assoc).cstaActive(); }

int submit(Association& assoc, Transaction& transaction, const Element& request, Carrier carrier) {
  if (carrier == Carrier::Session && !acceptsRequest(assoc, transaction)) {
    assoc.debug("sipcsta: ", request.getName(), " of ", transaction.ID, " waits, the session is not open");
    return CstaTransport::kNoSession;
  }
  const int code = transport(assoc).submitCsta(transaction, request, carrier);
  transaction.fields<Expectations>();
  if (code >= 0) noteUse(assoc, transaction);
  return code;
}

void listen(Association& assoc, Transaction& transaction, const Element& request) {
  if (transport(assoc).listenCsta(transaction, request) < 0) return;
  transaction.fields<Expectations>();
  noteUse(assoc, transaction);
  followWhatItListensFor(assoc, transaction, {});
}

void stoplisten(Association& assoc, Transaction& transaction) { transport(assoc).stoplistenCsta(transaction); }

int check_network(Association& assoc, Transaction& transaction, const Element& parameters) {
  return transport(assoc).checkCstaNetwork(transaction, parameters);
}

int release(Association& assoc, Transaction& transaction) { return transport(assoc).releaseCsta(transaction); }
void close(Association& assoc, Transaction& transaction) { transport(assoc).closeCsta(transaction); }

// A device monitor takes the events of its cross reference, and a call's transaction those of the call it follows.
int followWhatItListensFor(Association& assoc, Transaction& transaction, const Element&) {
  auto& gateway = assoc.gateway();
  if (!Gateway::listens(transaction, Engine::sipcsta)) return 0;
  if (isDeviceMonitor(transaction)) {
    gateway.followCsta(transaction, {.monitor = monitorIdOf(transaction)});
  } else {
    gateway.followCsta(transaction, {.call = followedCallId(transaction)});
  }
  return 0;
}

bool usesTransport(const Transaction& transaction) { return transaction.find<Expectations>() != nullptr; }

// The gateway's record answers these.
bool isListening(const Association&, const Transaction& transaction) {
  return Gateway::listens(transaction, Engine::sipcsta);
}

bool awaitsAnswer(const Association&, const Transaction& transaction) {
  return Gateway::awaitsCstaService(transaction) && !transaction.hasResult();
}

}  // namespace pal::sipcsta
