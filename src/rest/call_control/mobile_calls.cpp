#include "rest/call_control/mobile_calls.hpp"

#include "main/core/stacks.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "rest/call_control/call_monitor.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kTimeoutOntoHeldCall = 5s;
constexpr auto kTimeoutToDestination = 180s;
constexpr std::size_t kMaxTimeoutDigits = 6;
constexpr auto kEventGrace = 1500ms;  // Lets the server's own time-out be reported first.
constexpr auto kLinger = 100ms;
constexpr std::string_view kSipRinging = "180 Ringing";

// The dialogs that it transfers are those that its TransferWatch follows.
struct MobileTransfer {
  std::chrono::seconds transfer_timeout{};
};

int queryGSMCallRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!succeeded(response)) return result(assoc, transaction, resultCodeOf(response));
  const auto answer = newAnswer();
  for (const auto& record : response.getChild("result").children()) {
    const auto call = answer.appendChild(newElement("gsmcall"));
    copyCallEventContent(call, record);
    call.replaceText("peerUri", pjsip::to_canonical(assoc, record.getChildText("number")));
  }
  return result(assoc, transaction, 0, answer);
}

std::chrono::seconds transferTimeout(const Element& parameters) {
  const auto wanted = parameters.getChildText("responseTimeout");
  if (isDigits(wanted) && !startsWith(wanted, "0") && !longerThan(wanted, kMaxTimeoutDigits)) {
    return std::chrono::seconds(*parseNumber(wanted));
  }
  return parameters.hasChild("destinationUri") ? kTimeoutToDestination : kTimeoutOntoHeldCall;
}

Element withOutcome(Element report, TextView sip_status, const Element& event) {
  report.appendText("sipStatus", sip_status);
  copyCallEventContent(report, event);
  report.appendText("stack", kRestStack);
  return report;
}

int reportTransferStatus(Association& assoc, Transaction& transaction, const Element& event) {
  const auto information = newInformation();
  information.appendText("callID", event.getChildText("dialogId"));
  const auto sip_status = event.getChildText("response") == "RINGING" ? TextView(kSipRinging) : std::nullopt;
  return progress(assoc, transaction, "TransferStatus", withOutcome(information, sip_status, event));
}

int endTransfer(Association& assoc, Transaction& transaction, const ResultCode& code, TextView sip_status,
                const Element& event) {
  transaction.on_timer = ignore;
  transaction.restartTimer(kLinger, TimerKind::Linger);
  return result(assoc, transaction, code, withOutcome(newAnswer(), sip_status, event));
}

int transferCallRestProgress(Association& assoc, Transaction& transaction, const Element& event) {
  const auto dialog = event.getChildText("dialogId");
  const auto response = event.getChildText("response");
  assoc.debug("transferCallRestProgress: ", event.getChildText("name"), " ", dialog, " ", response);
  const auto& watch = transaction.fields<TransferWatch>();
  if (!watch.follows(dialog) && !watch.follows(event.getChildText("secondDialog"))) return 0;
  const auto failure = unlessNull(event.getChild("failure")).getText();

  if (response == "CONNECTED") return endTransfer(assoc, transaction, 0, "200 OK", event);
  if (endsUnattendedTransfer(event)) {
    reportTransferStatus(assoc, transaction, event);
    return endTransfer(assoc, transaction, 0, kSipRinging, event);
  }
  if (failure || startsWithAnyOf(response, "Ff")) {
    return endTransfer(assoc, transaction, "Transfer failed", failure, event);
  }
  return transaction.hasResult() ? 0 : reportTransferStatus(assoc, transaction, event);
}

int transferCallRestTimeout(Association& assoc, Transaction& transaction, const Element&) {
  assoc.debug("transferCallRestTimeout: ", transaction.ID);
  return result(assoc, transaction, kTimeout);
}

// A cancelled transfer follows no events: its answer alone is the result, a refusal, or a success that the client is
// not told of.
int transferCallRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  assoc.debug("transferCallRestResponse: ", transaction.ID);
  const auto* monitor = findCallMonitor(assoc);
  if (monitor == nullptr || refusalOf(response) || transaction.cancelled()) {
    return answerChangeWithEmptyAnswer(assoc, transaction, response);
  }
  assoc.debug("transferCallRestResponse: waiting for the events of ", monitor->ID);
  transaction.restartTimer(transaction.fields<MobileTransfer>().transfer_timeout + kEventGrace);
  return 0;
}

}  // namespace

int queryGSMCallRest(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, Path("cti/call"), queryGSMCallRestResponse);
}

int transferGSMCallRest(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto dialog = idParameter(parameters, {"dialogId", "callID"});
  const auto second_dialog = idParameter(parameters, {"secondDialog", "heldCall"});
  const auto timeout = transaction.fields<MobileTransfer>().transfer_timeout = transferTimeout(parameters);
  const auto destination = parameters.getChildText("destinationUri");
  if (!dialog || (!second_dialog && !destination)) {
    return result(assoc, transaction, kMandatoryParameterMissing);
  }

  const auto path = Path("cti/transferCall")
                        .query("dialog", dialog)
                        .query("secondDialog", second_dialog)
                        .query("target", normalizeOutboundURI(assoc, destination))
                        .query("responseTimeout", timeout.count());
  // Events are no answer to its request: a cancelled transfer reports none of them.
  followTransfer(assoc, transaction, unlessCancelled<transferCallRestProgress>, dialog, second_dialog);
  transaction.on_timer = transferCallRestTimeout;
  return send(assoc, transaction, rest_request(assoc, Method::Put, path), transferCallRestResponse);
}

}  // namespace pal::velmor_ostrel
