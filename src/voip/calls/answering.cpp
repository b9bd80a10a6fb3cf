#include "voip/calls/answering.hpp"

#include "main/core/stacks.hpp"
#include "voip/account/account.hpp"
#include "voip/account/incoming_call.hpp"
#include "voip/calls/call_report.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/call_state_machine.hpp"
#include "voip/calls/common_call_keys.hpp"
#include "voip/calls/outgoing_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

int AnswerCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  if (!takesCallEvent(assoc, transaction, news)) return 0;

  const auto& record = transaction.answer;
  addCallIdentity(record, news);
  writeParty(assoc, record, "originating", news.remote_uri);
  writeDialledParty(assoc, record, news);
  return CallEvent(assoc, transaction, news, news.acc_uri);
}

// Until the attended transfer is complete, the remote URI is the server's stand-in and not the party's.
bool isIncompleteTransfer(const CallNews& news) {
  return (news.state == CallState::Calling || news.state == CallState::Connecting) &&
         contains(news.remote_uri, ";xcid=");
}

int AcceptTransferEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  if (!takesCallEvent(assoc, transaction, news)) return 0;

  const auto& record = transaction.answer;
  const auto direction = viewOf(record, "callDirection");
  const bool outbound = direction ? direction == kOutbound : news.role == kUac;
  const auto called = outbound ? news.remote_uri : news.acc_uri;
  addCallIdentity(record, news);
  if (!record.hasChild("originatingUri")) {
    writeSide(assoc, record, "originating", outbound ? Side::Local : Side::Remote, news);
  }
  if (!record.hasChild("destinationUri")) writeParty(assoc, record, "destination", called);

  if (!isIncompleteTransfer(news)) return CallEvent(assoc, transaction, news, called);
  assoc.warn("AcceptTransferEvent: the attended transfer of ", news.call_id, " is not complete");
  assoc.warn("AcceptTransferEvent: dropping state ", viewOf(event, "state"));
  return 0;
}

int follow(Association& assoc, Transaction& transaction, SipPrimitive primitive, const Element& call,
           Handler on_event) {
  transaction.answer = newAnswer({call.getChild("call_id").cloneElement("callID")});
  transaction.on_event = on_event;
  return listenAndPerform(assoc, transaction, primitive, call);
}

// Without an account there is no call to take over, so none is attached.
int takeOver(Association& assoc, Transaction& transaction, const Element& call, Handler on_event) {
  if (!call.hasChild("call_id")) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (!voipActive(assoc)) return finish(assoc, transaction, kStackInactive);
  return follow(assoc, transaction, SipPrimitive::feedback_call_state, call, on_event);
}

// The error that keeps the answer from going ahead. A call that is gone, or in no state to be held, does not.
Text holdOtherCall(Association& assoc, Transaction& transaction, TextView callToBeHeld) {
  if (!callToBeHeld) return std::nullopt;
  const int code = perform(assoc, transaction, SipPrimitive::hold, callArgument(callToBeHeld));
  if (code >= 0) return std::nullopt;
  auto error = errmsg(assoc, transaction, code);
  if (!contains(error, "ENOENT") && !contains(error, "ESESSIONSTATE")) return error;
  assoc.warn("answerCall: ", error, " for callToBeHeld");
  return std::nullopt;
}

}  // namespace

int answerCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  if (!callID) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;
  if (const auto error = holdOtherCall(assoc, transaction, viewOf(parameters, "callToBeHeld"))) {
    return finish(assoc, transaction, *error);
  }

  if (!parameters.hasChild("sessionKey")) {
    parameters.appendText("sessionKey", getIncomingCollabCallSessionKey(assoc, callID));
  }
  const auto call = callArgument(callID, "200", "OK");
  apply_call_common_keys(assoc, parameters, call);
  const bool answered_already = containsIgnoreCase(viewOf(parameters, "autoAnswer"), "done");
  const auto primitive = answered_already ? SipPrimitive::feedback_call_state : SipPrimitive::answer_call;
  return follow(assoc, transaction, primitive, call, AnswerCallEvent);
}

int adoptCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call = callArgument(viewOf(parameters, "callID"));
  call.appendText("intent", "adopt");
  return takeOver(assoc, transaction, call, MakeCallEvent);
}

int acceptTransfer(Association& assoc, Transaction& transaction, const Element& parameters) {
  return takeOver(assoc, transaction, callArgument(viewOf(parameters, "callID")), AcceptTransferEvent);
}

}  // namespace pal::pjsip
