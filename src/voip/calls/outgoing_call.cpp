/*
 * Places calls and follows them until they end or are cancelled. `makeCall` prepares the
 * transaction's answer as the call's record and hands the request over with `MakeCallEvent` as
 * handler; that handler completes the record from each event and leaves the rest to `CallEvent`. A
 * consultation call holds the active call first and then goes the same way. The event and cancel
 * handlers also serve new calls placed for a local conference.
 */
#include "voip/calls/outgoing_call.hpp"

#include "main/dialling/canonical.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "main/dialling/uri.hpp"
#include "voip/account/account.hpp"
#include "voip/calls/call_report.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/call_state_machine.hpp"
#include "voip/calls/common_call_keys.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/calls/progress_tone.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {

int makeCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto destinationUri = viewOf(parameters, "destinationUri");
  if (!destinationUri) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  // The canonical form goes into the record, and the address to dial is derived from that same
  // form, so the two name the same destination.
  const auto destination = pal::to_canonical(assoc, destinationUri);
  transaction.answer = newAnswer();
  replace_uri_and_number(assoc, transaction.answer, "destination", destination);

  const auto call = newParameter("call");
  call.appendText("dst_uri", insertOstrelOutgoingIdentity(pjsip::from_canonical(assoc, destination),
                                                          viewOf(parameters, "outgoingIdentity")));
  apply_call_common_keys(assoc, parameters, call);
  transaction.on_cancel = MakeCallCancel;
  return placeCall(assoc, transaction, call, MakeCallEvent);
}

int consultationCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  // The destination is checked here although `makeCall` checks it too: otherwise the active call
  // would be put on hold before the request is refused.
  if (!callID || !parameters.hasChild("destinationUri")) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  const int code = perform(assoc, transaction, SipPrimitive::hold, callArgument(callID));
  // Only a hold that could not be requested prevents the new call. The event that confirms the
  // hold is not awaited.
  return code < 0 ? finishWithError(assoc, transaction, code) : makeCall(assoc, transaction, parameters);
}

int MakeCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  // Once the placed call's index is known, an event with another `id`, or with none, is turned
  // away. While it is unknown, this second test lets the event pass.
  if (!takesCallEvent(assoc, transaction, news) || isOtherCallIndex(transaction, event)) return 0;

  const auto& record = transaction.answer;
  const auto asserted_uri = viewOf(event, "asserted_uri");
  // A destination that is already in the record is kept. Otherwise the remote address fills it,
  // with the asserted one as a fallback; the call below prefers them the other way round.
  if (!record.hasChild("destinationUri")) {
    writeParty(assoc, record, "destination", firstPresent(news.remote_uri, asserted_uri));
  }
  writeSide(assoc, record, "originating", Side::Local, news);
  addCallIdentity(record, news);
  return CallEvent(assoc, transaction, news, firstPresent(asserted_uri, news.remote_uri));
}

int MakeCallCancel(Association& assoc, Transaction& transaction, const Element&) {
  assoc.warn("MakeCallCancel: ", transaction.ID);
  const auto call = callArgument(viewOf(transaction.answer, "callID"));
  // The index is used only when the record has no call id yet, so a call can be cancelled before
  // its first report.
  if (const auto pjcid = pjcidOf(transaction); pjcid && !call.hasChildren()) call.appendText("id", *pjcid);
  // This test must come before code and reason are appended, since after that the argument would
  // never be empty and a hangup naming no call would be sent.
  if (!call.hasChildren()) {
    assoc.error("MakeCallCancel: ", transaction.ID, " has no call");
    return kInvalidArgument;
  }
  call.appendText("code", "487");
  call.appendText("reason", "Terminated");
  stopProgressTone(assoc, transaction, call);
  return perform(assoc, transaction, SipPrimitive::hangup, call);
}

}  // namespace pal::pjsip
