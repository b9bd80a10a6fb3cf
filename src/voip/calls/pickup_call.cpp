#include "voip/calls/pickup_call.hpp"

#include "main/dialling/canonical.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/account/account.hpp"
#include "voip/calls/call_report.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/call_state_machine.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/calls/outgoing_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// On a pickup that waits for a call of this side to be cleared.
struct WaitingPickup {
  Text call_to_be_cleared;
  Element pickup_call;
};

// A pickup offer names the tags as the called party sees them.
std::string replacesValue(std::string_view callID) {
  constexpr std::string_view kSessionMark = "-CCSession-";
  if (callID.ends_with(kSessionMark)) callID.remove_suffix(kSessionMark.size());
  return replaceAll(replaceAll(callID, ";local-tag=", ";from-tag="), ";remote-tag=", ";to-tag=");
}

// This side sends the INVITE, but to the user the call is one that came in.
int PickupCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  if (!takesCallEvent(assoc, transaction, news) || isOtherCallIndex(transaction, event)) return 0;

  const auto& record = transaction.answer;
  writeParty(assoc, record, "answering", news.acc_uri);
  addCallIdentity(record, news);
  if (!record.hasChild("callDirection")) {
    record.appendText("cause", "normal");
    record.appendText("callDirection", kInbound);
  }
  return CallEvent(assoc, transaction, news, news.acc_uri);
}

// Once it is placed, a pickup call that is given up ends like any call that this side placed.
int placePickupCall(Association& assoc, Transaction& transaction, const Element& call) {
  transaction.on_cancel = MakeCallCancel;
  return placeCall(assoc, transaction, call, PickupCallEvent);
}

int PickupClearEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto& waiting = transaction.fields<WaitingPickup>();
  const auto call_id = viewOf(event, "call_id");
  if (event.getName() != "CallStateEvent") {
    assoc.debug("PickupClearEvent: ignoring ", event.getName());
    return 0;
  }
  if (!call_id) assoc.error("PickupClearEvent: no call_id");
  if (!sameText(call_id, waiting.call_to_be_cleared)) return 0;

  stoplisten(assoc, transaction);
  assoc.info("PickupClearEvent: calling ", viewOf(waiting.pickup_call, "dst_uri"));
  return placePickupCall(assoc, transaction, waiting.pickup_call);
}

// False when the user agent refuses, so that there is nothing to wait for.
bool clearFirst(Association& assoc, Transaction& transaction, std::string_view call_id, const Element& pickup_call) {
  transaction.fields<WaitingPickup>() = {.call_to_be_cleared = Text(call_id), .pickup_call = pickup_call};
  transaction.on_event = PickupClearEvent;
  const auto call = callArgument(call_id, "200", "Transferred");
  listen(assoc, transaction, call);
  const int code = perform(assoc, transaction, SipPrimitive::hangup, call);
  if (code >= 0) {
    transaction.on_cancel = stopListeningOnCancel;  // A pickup that is given up while it waits places no call.
    return true;
  }
  assoc.warn("pickupCall: cannot clear ", call_id, ": ", errmsg(assoc, transaction, code));
  stoplisten(assoc, transaction);
  return false;
}

}  // namespace

int pickupCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto destinationUri = viewOf(parameters, "destinationUri");
  const auto originatingUri = viewOf(parameters, "originatingUri");
  const auto callID = viewOf(parameters, "callID");
  if (!destinationUri || !originatingUri || !callID) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  const auto caller = pal::to_canonical(assoc, originatingUri);
  transaction.answer = newAnswer();
  replace_uri_and_number(assoc, transaction.answer, "destination", pal::to_canonical(assoc, destinationUri));
  replace_uri_and_number(assoc, transaction.answer, "originating", caller);

  const auto call = newParameter("call");
  call.appendText("dst_uri", pjsip::from_canonical(assoc, caller));
  call.appendText("Replaces", replacesValue(*callID));
  call.appendCopies(parameters, {"codecs", "announceVideo"});

  const auto own_call = firstPresent(viewOf(parameters, "clearCall"), viewOf(parameters, "clearCallOnSuccess"));
  if (longerThan(own_call, 2) && clearFirst(assoc, transaction, *own_call, call)) return 0;
  return placePickupCall(assoc, transaction, call);
}

}  // namespace pal::pjsip
