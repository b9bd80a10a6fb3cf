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
constexpr std::string_view kClosedByBye = "ECONNRESET: Connection closed (BYE)";

// On a makeCall whose session the server no longer knew.
struct Reopening {
  bool attach_retried = false;
  bool old_bye_unanswered = false;
};

bool hasStatus(const Element& response, std::string_view code) {
  return contains(response.getChildText("status"), code);
}

bool answers(const Element& response, std::string_view method) {
  return contains(response.getChildText("CSeq"), method);
}

bool isSessionUnknown(const Element& response) { return hasStatus(response, "481"); }
bool endsSession(const Element& response) { return answers(response, "INVITE") || answers(response, "BYE"); }

// The answer to the BYE of the old session says nothing about the one that has taken its place.
bool takeAnswerToOldBye(Transaction& transaction, const Element& response) {
  return answers(response, "BYE") && std::exchange(transaction.fields<Reopening>().old_bye_unanswered, false);
}

// A server that is slow or busy is swapped for the other one on the way.
bool decideOnRetry(const Association& assoc, Transaction& monitor, const Element& response) {
  if (hasStatus(response, "403")) return false;
  if (isSessionUnknown(response)) return true;
  const bool overloaded = hasStatus(response, "408") || hasStatus(response, "503");
  if (overloaded && swapAltServers(assoc) == kAlternateServer) return true;
  return monitorIdOf(monitor) && monitor.reported;
}

// Once the call exists, running the operation again would dial a second one.
bool mayReopen(Transaction& transaction) {
  return transaction.method == "makeCall" && !transaction.fields<Reopening>().attach_retried &&
         transaction.fields<Call>().call_parameters && !transaction.hasResult() &&
         !filledText(transaction.answer, "callID");
}

int reopenForCall(Association& assoc, Transaction& transaction) {
  auto& reopening = transaction.fields<Reopening>();
  reopening.attach_retried = true;
  reopening.old_bye_unanswered = release(assoc, transaction) >= 0;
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
    closeSession(assoc, transaction);
  } else if (isSessionUnknown(response)) {
    release(assoc, transaction);
  } else {
    releaseIfUnused(assoc, transaction, "SIPErrorResponse");
  }
  return result(assoc, transaction, status);
}

}  // namespace

int SIPErrorResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto status = filledText(response, "status").value_or("SIP_ERROR_RESPONSE");
  assoc.error("SIP Error Response ", status);
  if (takeAnswerToOldBye(transaction, response)) return 0;

  if (isCancelledMonitor(transaction)) {
    if (endsSession(response)) closeSession(assoc, transaction);
    return 0;
  }
  if (isDeviceMonitor(transaction) && !answers(response, "BYE")) {
    if (decideOnRetry(assoc, transaction, response)) {
      release(assoc, transaction);
      return handleLoss(assoc, transaction, lossFromReport(response));
    }
    invalidateMonitor(assoc, transaction);
  }
  if (isSessionUnknown(response) && mayReopen(transaction)) return reopenForCall(assoc, transaction);
  return failWithStatus(assoc, transaction, response, status);
}

int SIPEmptyResponse(Association& assoc, Transaction& transaction, const Element& response) {
  // The transport reports that status as an error too.
  if (isSessionUnknown(response) || takeAnswerToOldBye(transaction, response)) return 0;

  if (answers(response, "BYE")) {
    closeSession(assoc, transaction);
    if (transaction.method == "detach" || transaction.method == "stopMonitor") return result(assoc, transaction, 0);
    if (isRunningDeviceMonitor(transaction)) {
      handleLoss(
          assoc, transaction,
          {.status = Text(kClosedByBye), .timestamp = response.getChildText("timestamp"), .closed_by_layer = true});
      return result(assoc, transaction, kClosedByBye);
    }
  }
  const auto status = filledText(response, "status").value_or("OK");
  return listensInVain(assoc, transaction) ? giveUp(assoc, transaction, status) : result(assoc, transaction, status);
}

}  // namespace pal::sipcsta
