#include "csta/sip_answers.hpp"

#include <utility>

#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/monitor_records.hpp"
#include "csta/origination.hpp"
#include "csta/session.hpp"
#include "csta/supervision.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kLingerAfterError = 3'600'000ms;

// On a makeCall whose session the server no longer knew.
struct Reopening {
  bool attach_retried = false;
};

bool hasStatus(const Element& response, std::string_view code) {
  return contains(response.getChildText("status"), code);
}

bool answers(const Element& response, std::string_view method) {
  return contains(response.getChildText("CSeq"), method);
}

bool isSessionUnknown(const Element& response) { return hasStatus(response, "481"); }
bool endsSession(const Element& response) { return answers(response, "INVITE") || answers(response, "BYE"); }

// A server that is slow or busy is swapped for the other one on the way.
bool decideOnRetry(const Association& assoc, Transaction& monitor, const Element& response) {
  if (hasStatus(response, "403")) return false;
  if (isSessionUnknown(response)) return true;
  const bool overloaded = hasStatus(response, "408") || hasStatus(response, "503");
  if (overloaded && swapAltServers(assoc) == kAlternateServer) return true;
  return monitorIdOf(monitor) && monitor.reported;
}

// A refusal of the monitor's own request leaves the others' session alone: the monitor asks again in it. Alone, it
// begins a new session, where the transport may try the other server.
int retryMonitor(Association& assoc, Transaction& monitor, const Element& response) {
  auto loss = lossFromReport(response);
  loss.closed_by_layer = true;
  if (endsSession(response)) {
    sessionFault(assoc, monitor);
  } else if (isSessionUnknown(response) || !sessionUsedByOthers(assoc, monitor)) {
    releaseSession(assoc, monitor);
  }
  return handleLoss(assoc, monitor, loss);
}

// Once the call exists, running the operation again would dial a second one.
bool mayReopen(Transaction& transaction) {
  return transaction.method == "makeCall" && !transaction.fields<Reopening>().attach_retried &&
         transaction.fields<Call>().call_parameters && !transaction.hasResult() &&
         !filledText(transaction.answer, "callID");
}

// The new session is opened once the BYE of the old one is answered.
int reopenForCall(Association& assoc, Transaction& transaction) {
  transaction.fields<Reopening>().attach_retried = true;
  releaseSession(assoc, transaction);
  progress(assoc, transaction, "ReConnecting");
  const int code = attach(assoc, transaction, makeCall, transaction.fields<Call>().call_parameters);
  return giveUpUnlessSent(assoc, transaction, code);
}

// The timer keeps its handler, so a refused monitor tries again when it expires.
int failWithStatus(Association& assoc, Transaction& transaction, const Element& response, std::string_view status) {
  dropTemporaryMonitor(assoc, transaction);
  transaction.fields<Call>().answerCall_pending = false;
  stoplisten(assoc, transaction);
  if (!isDetaching(transaction)) transaction.restartTimer(kLingerAfterError, TimerKind::Linger);

  if (endsSession(response)) {
    const int code = result(assoc, transaction, status);
    if (endsOwnSession(assoc, transaction)) sessionFault(assoc, transaction);
    return code;
  }
  const int code = result(assoc, transaction, status);
  if (isSessionUnknown(response)) {
    releaseSession(assoc, transaction);
  } else {
    leaveSession(assoc, transaction);
  }
  return code;
}

}  // namespace

int SIPErrorResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto status = filledText(response, "status").value_or("SIP_ERROR_RESPONSE");
  assoc.error("SIP Error Response ", status);

  if (isCancelledMonitor(transaction)) {
    if (endsSession(response) && endsOwnSession(assoc, transaction)) sessionFault(assoc, transaction);
    return 0;
  }
  if (isDeviceMonitor(transaction) && !answers(response, "BYE")) {
    if (decideOnRetry(assoc, transaction, response)) return retryMonitor(assoc, transaction, response);
    invalidateMonitor(assoc, transaction);
  }
  if (isSessionUnknown(response) && mayReopen(transaction)) return reopenForCall(assoc, transaction);
  return failWithStatus(assoc, transaction, response, status);
}

int SIPEmptyResponse(Association& assoc, Transaction& transaction, const Element& response) {
  // The transport reports that status as an error too.
  if (isSessionUnknown(response)) return 0;

  if (answers(response, "BYE")) {
    byeAnswered(assoc, transaction);
    if (transaction.method == "detach" || transaction.method == "stopMonitor") return result(assoc, transaction, 0);
    return 0;
  }
  const auto status = filledText(response, "status").value_or("OK");
  return listensInVain(assoc, transaction) ? giveUp(assoc, transaction, status) : result(assoc, transaction, status);
}

}  // namespace pal::sipcsta
