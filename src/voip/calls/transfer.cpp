/*
 * Hands calls on to another party. A deflection is one request that answers the ringing call with
 * a 302 and the new target. A transfer may first put the active call on hold, in which case
 * HoldTransferEvent sends the transfer request once the hold has taken effect, and
 * TransferStatusEvent then follows the target's progress to a result. The calls and options are
 * kept in the transaction's Transfer, and the target in its PickupHandover, where the presence of
 * transfer_uri tells a single-step transfer from an attended one.
 */
#include "voip/calls/transfer.hpp"

#include "main/core/shared_fields.hpp"
#include "main/dialling/canonical.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/account/account.hpp"
#include "voip/calls/call_report.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/hold.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// For so long after their results these transactions stay listed, so that the call is known when it rings at the
// target. A transfer stays for two such spans.
constexpr auto kDeflectionPickupWindow = 5000ms;
// Used twice, once by endTransfer and once by TransferCompleted, which makes 20 seconds in all.
constexpr auto kTransferPickupWindow = 10000ms;

constexpr std::string_view kTransferFailed = "Transfer failed";

struct Transfer {
  Text callid;
  Text callid2;  // The held call, whose party is asked to call that of `callid`.
  // When false, the ringing of the target is enough to end the transfer as a success.
  bool await_final_result = false;
  // When true, a failed transfer hangs up neither call. transferCall then also sets
  // await_final_result.
  bool retain_call_on_failure = false;
  Text xfer_status;  // The last provisional status that was reported, with its text.
};

// The list `pickupUris` takes the place of single `pickupUri` parameters.
void addPickupUris(const Association& assoc, Transaction& transaction, const Element& parameters) {
  // Without a list the parameters themselves are searched, so both forms go through the same loop.
  const auto source = firstPresent(parameters.getChild("pickupUris"), parameters);
  for (const auto& uri : source.children("pickupUri")) {
    transaction.fields<PickupHandover>().pickup_uris.push_back(pal::to_canonical(assoc, uri.textView()));
  }
}

Element transferArgument(TextView call_id) {
  auto request = newParameter("transfer");
  request.appendText("call_id", call_id);
  return request;
}

Element attendedTransferArgument(const Transfer& transfer) {
  // The roles are crossed here: the held call is the one transferred, and the active call is the
  // one to be replaced at the target. In a single-step transfer the active call is itself the one
  // transferred.
  auto request = transferArgument(transfer.callid2);
  request.appendText("dst_call_id", transfer.callid);
  request.appendText("options", "NO_REQUIRE_REPLACES");
  return request;
}

int transferHeldCall(Association& assoc, Transaction& transaction) {
  const auto& transfer = transaction.fields<Transfer>();
  const auto& transfer_uri = transaction.fields<PickupHandover>().transfer_uri;
  const auto request = transfer_uri ? transferArgument(transfer.callid) : attendedTransferArgument(transfer);
  request.appendText("dst_uri", transfer_uri);

  // The handler is changed before the request goes out, because TransferStatusEvent ignores events
  // as long as it is not the transaction's on_event. The cancel handler of the hold phase goes as
  // well, since it would only stop the listening and the request can no longer be held back.
  transaction.on_event = TransferStatusEvent;
  transaction.on_cancel = nullptr;
  listen(assoc, transaction, request);
  const int code =
      perform(assoc, transaction, transfer_uri ? SipPrimitive::xfer : SipPrimitive::xfer_replaces, request);
  if (code >= 0) return 0;
  stoplisten(assoc, transaction);
  return finish(assoc, transaction, code);
}

int HoldTransferEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  if (!news.isComplete() || !sameText(news.call_id, transaction.fields<Transfer>().callid)) return 0;

  // The state is checked before the kind of event, so that a media event of a call that is no
  // longer confirmed cannot start the transfer.
  if (news.state != CallState::Confirmed) {
    stoplisten(assoc, transaction);
    return finish(assoc, transaction, unexpectedState(news), unexpectedStateAnswer(news));
  }
  // A media change on the confirmed call is taken as the sign that the hold is in effect. Only now
  // is the transfer sent.
  if (news.isNamed("CallMediaStateEvent")) {
    stoplisten(assoc, transaction);
    return transferHeldCall(assoc, transaction);
  }
  // A refused re-INVITE means that the call did not go on hold, so the transfer ends here with
  // that refusal as its result.
  if (const auto refusal = refusedReinvite(event)) {
    stoplisten(assoc, transaction);
    return finish(assoc, transaction, *refusal);
  }
  assoc.debug("HoldTransferEvent: ignoring ", event.getName());
  return 0;
}

int holdAndTransfer(Association& assoc, Transaction& transaction, TextView callID) {
  transaction.on_event = HoldTransferEvent;
  transaction.on_cancel = stopListeningOnCancel;  // A transfer that is given up while the call goes on hold sends none.
  return listenAndPerform(assoc, transaction, SipPrimitive::hold, callArgument(callID));
}

int TransferCompleted(Association&, Transaction& transaction, const Element&) {
  // The second span is the last: with the handler cleared, its end does not lead back here and
  // start another.
  transaction.on_timer = nullptr;
  transaction.restartTimer(kTransferPickupWindow, TimerKind::Linger);
  return 0;
}

// Clears what is left of the calls, the event's own first.
void endTransfer(Association& assoc, Transaction& transaction, const CallNews& news) {
  // Listening stops before the calls are hung up, so that their ends are not taken for news of the
  // transfer.
  stoplisten(assoc, transaction);
  transaction.on_timer = TransferCompleted;
  transaction.restartTimer(kTransferPickupWindow);

  const auto& transfer = transaction.fields<Transfer>();
  if (news.state != CallState::Disconnected) hangUpTransferred(assoc, transaction, news.call_id);
  for (const TextView call_id : {TextView(transfer.callid), TextView(transfer.callid2)}) {
    // The event's own call was dealt with above, or had already ended, and must not be hung up a
    // second time. A single-step transfer has no callid2, so at most callid is left for this loop.
    if (call_id && call_id != news.call_id) hangUpTransferred(assoc, transaction, call_id);
  }
}

// Short of ringing, the target of an attended transfer still needs the call that it is to replace.
bool endsTransfer(const Transfer& transfer, const CallNews& news) {
  if (news.status >= 200 || containsTrue(viewOf(news.event, "final"))) return true;
  // Without waiting for the final result, a 180 ends both kinds of transfer. A 183 ends a
  // single-step transfer but not an attended one, and a 100 ends neither.
  return !transfer.await_final_result && (news.status == 180 || (news.status > 180 && !transfer.callid2));
}

int takeTransferStatus(Association& assoc, Transaction& transaction, const CallNews& news) {
  auto& transfer = transaction.fields<Transfer>();
  const auto sipStatus = lastSipStatus(news);
  const bool failed = news.status >= 300;
  // This has to come before endsTransfer, since every failure also ends the transfer and
  // endTransfer would hang up the calls that are to be retained.
  if (failed && transfer.retain_call_on_failure) {
    stoplisten(assoc, transaction);
    return finish(assoc, transaction, kTransferFailed, diagnostics(sipStatus));
  }
  if (endsTransfer(transfer, news)) {
    endTransfer(assoc, transaction, news);
    // A 204 is reported with the last provisional status when there was one: after "180 Ringing"
    // the answer says "180 Ringing". Other results are reported as they came.
    const auto outcome = news.status == 204 ? transfer.xfer_status.value_or(sipStatus) : sipStatus;
    return finish(assoc, transaction, failed ? kTransferFailed : ResultCode(0),
                  newAnswer({newElement("sipStatus", outcome)}));
  }

  // Besides serving a later 204, this marks the transfer as begun, which decides how
  // TransferStatusEvent judges a disconnect.
  transfer.xfer_status = sipStatus;
  const auto information = newInformation();
  addCallIdentity(information, news);
  information.appendText("sipStatus", sipStatus);
  return progress(assoc, transaction, "TransferStatus", withStack(information));
}

}  // namespace

int deflectCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  const auto destinationUri = viewOf(parameters, "destinationUri");
  if (!callID || !destinationUri) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  auto& transfer_uri = transaction.fields<PickupHandover>().transfer_uri;
  // The target goes out as Contact and so is turned into the user agent's form, while the pickup
  // URIs stay canonical.
  transfer_uri = pjsip::from_canonical(assoc, pal::to_canonical(assoc, destinationUri));
  addPickupUris(assoc, transaction, parameters);

  const auto call = callArgument(callID, "302", "Moved Temporarily");
  call.appendText("Contact", transfer_uri);
  const int code = perform(assoc, transaction, SipPrimitive::answer_call, call);
  if (code >= 0) transaction.restartTimer(kDeflectionPickupWindow);
  return finishWithOutcome(assoc, transaction, code);
}

int transferCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  if (!callID || !parameters.hasAnyChild({"destinationUri", "heldCall"})) {
    return finish(assoc, transaction, kMandatoryParameterMissing);
  }
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  auto& transfer = transaction.fields<Transfer>();
  transfer.callid = callID;
  transfer.retain_call_on_failure = containsTrue(viewOf(parameters, "retainCallOnFailure"));
  // Retaining the call requires waiting: if a 180 could end the transfer, the calls would be gone
  // before a failure was known.
  transfer.await_final_result = transfer.retain_call_on_failure || containsTrue(viewOf(parameters, "awaitFinalResult"));
  addPickupUris(assoc, transaction, parameters);

  if (const auto destinationUri = viewOf(parameters, "destinationUri")) {
    const auto destination = pal::to_canonical(assoc, destinationUri);
    assoc.info("SingleStepTransfer to ", destination);
    transaction.fields<PickupHandover>().transfer_uri = pjsip::from_canonical(assoc, destination);
    // A single-step transfer that names neither option waits and retains. Naming just one, even as
    // false, switches this default off: with only awaitFinalResult given as false, both stay false
    // and the transfer ends at 180. An attended transfer has no such default.
    if (!parameters.hasAnyChild({"retainCallOnFailure", "awaitFinalResult"})) {
      transfer.await_final_result = transfer.retain_call_on_failure = true;
    }
    // A destinationUri takes precedence, so a heldCall given with it is not used.
    return holdAndTransfer(assoc, transaction, callID);
  }

  transfer.callid2 = parameters.getChildText("heldCall");
  if (containsTrue(viewOf(parameters, "holdActiveCall"))) {
    assoc.info("Hold and transfer ", transfer.callid2, " to ", callID);
    return holdAndTransfer(assoc, transaction, callID);
  }
  assoc.info("Transfer ", transfer.callid2, " to ", callID);
  transaction.on_event = TransferStatusEvent;
  return listenAndPerform(assoc, transaction, SipPrimitive::xfer_replaces, attendedTransferArgument(transfer));
}

int TransferStatusEvent(Association& assoc, Transaction& transaction, const Element& event) {
  // The host can also call this directly, so events that arrive during the hold phase or after the
  // result has been reported have to be turned away here.
  if (transaction.on_event != TransferStatusEvent || transaction.reported) return 0;
  const CallNews news(event);
  const auto& transfer = transaction.fields<Transfer>();
  if (!sameText(news.call_id, transfer.callid) && !sameText(news.call_id, transfer.callid2)) return 0;

  // The end of either call ends the transfer, whatever the event is called. It counts as a success
  // if a provisional status was seen before, and as DISCONNECTED if not.
  if (news.state == CallState::Disconnected) {
    endTransfer(assoc, transaction, news);
    // A peer that has begun to call the target may well drop its call with this side.
    if (transfer.xfer_status) return finish(assoc, transaction, 0, diagnostics(*transfer.xfer_status));
    return finish(assoc, transaction, "DISCONNECTED", diagnostics(lastSipStatus(news)));
  }
  if (news.isNamed("TransferStatusEvent")) return takeTransferStatus(assoc, transaction, news);
  assoc.debug("TransferStatusEvent: ignoring ", event.getName());
  return 0;
}

}  // namespace pal::pjsip
