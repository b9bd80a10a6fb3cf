#include "csta/giving_up.hpp"

#include <utility>

#include "csta/fields.hpp"
#include "csta/monitor.hpp"
#include "csta/parked_requests.hpp"
#include "csta/session.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {

int reportOnce(Association& assoc, Transaction& transaction, const ResultCode& code, const Element& answer) {
  if (std::exchange(transaction.reported, true)) return 0;
  return result(assoc, transaction, code, answer);
}

int giveUp(Association& assoc, Transaction& transaction, const ResultCode& code, const Element& answer) {
  auto& call = transaction.fields<Call>();
  call.cancel_pending = false;
  call.answerCall_pending = false;
  transaction.on_cancel = nullptr;
  unpark(transaction);
  withdrawWait(assoc, transaction);
  if (isListening(assoc, transaction)) stoplisten(assoc, transaction);
  stopMonitorId(assoc, transaction, monitorIdOf(transaction));
  const int given = reportOnce(assoc, transaction, code, answer);
  useEnded(assoc, transaction);
  noteOperationEnded(assoc);
  return given;
}

int abandon(Association& assoc, Transaction& transaction, const Element&) {
  return giveUp(assoc, transaction, kConnectionError);
}

int resume(Association& assoc, Transaction& transaction, Handler operation, const Element& parameters) {
  // It has failed while it waited, and has only to tidy up.
  if (transaction.hasResult()) return giveUp(assoc, transaction, kConnectionError);
  return giveUpUnlessSent(assoc, transaction, operation(assoc, transaction, parameters));
}

int giveUpUnlessSent(Association& assoc, Transaction& transaction, int code) {
  if (code < 0) giveUp(assoc, transaction, kConnectionError);
  return code;
}

void dropTemporaryMonitor(Association& assoc, Transaction& transaction) {
  if (!placesCall(transaction) || !monitorIdOf(transaction)) return;
  transaction.on_cancel = nullptr;
  stoplisten(assoc, transaction);
  stopMonitorId(assoc, transaction, monitorIdOf(transaction));
}

bool listensInVain(const Association& assoc, const Transaction& transaction) {
  return isListening(assoc, transaction) && !isDeviceMonitor(transaction) &&
         (!followsCall(transaction) || awaitsCallId(transaction));
}

}  // namespace pal::sipcsta
