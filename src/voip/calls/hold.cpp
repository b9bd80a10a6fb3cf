/*
 * Changes the hold state of calls and turns the next fitting event into the operation's result.
 * Each operation checks its parameters and the account, then stores the awaited call id, sets the
 * handler and sends the request. Alternating and reconnecting first hold or hang up the active
 * call, then take the same path as a plain retrieve.
 */
#include "voip/calls/hold.hpp"

#include "voip/account/account.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

struct AwaitedCall {
  Text callid;
};

int HoldRetrieveEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  // Incomplete events and those of other calls return 0 and leave the transaction waiting.
  if (!news.isComplete() || !sameText(news.call_id, transaction.fields<AwaitedCall>().callid)) return 0;
  stoplisten(assoc, transaction);

  const bool confirmed = news.state == CallState::Confirmed;
  const auto answer = confirmed ? Element() : unexpectedStateAnswer(news);
  // The refusal is tested before the state, because a call can stay confirmed when its re-INVITE
  // is refused. A confirmed call with status 488 thus ends with the refusal as its result, and not
  // with 0.
  if (const auto refusal = refusedReinvite(event)) return finish(assoc, transaction, *refusal, answer);
  return finish(assoc, transaction, confirmed ? ResultCode(0) : unexpectedState(news), answer);
}

int performAndAwait(Association& assoc, Transaction& transaction, SipPrimitive primitive, const Element& call) {
  // The id and the handler must be in place before the request goes out, since the handler
  // compares each event with this id.
  transaction.fields<AwaitedCall>().callid = call.getChildText("call_id");
  transaction.on_event = HoldRetrieveEvent;
  return listenAndPerform(assoc, transaction, primitive, call);
}

// The retrieve does not wait for the active call to have been left.
int leaveAndRetrieve(Association& assoc, Transaction& transaction, const Element& parameters, SipPrimitive leave,
                     const Element& active_call) {
  const auto heldCall = viewOf(parameters, "heldCall");
  // Both ids are checked before anything is sent. Otherwise the active call could be held or hung
  // up with no call to retrieve.
  if (!heldCall || !parameters.hasChild("callID")) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  const int code = perform(assoc, transaction, leave, active_call);
  // If the active call cannot be left, the held one is not retrieved.
  if (code < 0) return finishWithError(assoc, transaction, code);
  return retrieveAndAwait(assoc, transaction, callArgument(heldCall));
}

}  // namespace

int holdCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  if (!callID) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;
  return performAndAwait(assoc, transaction, SipPrimitive::hold, callArgument(callID));
}

int retrieveCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  if (!callID) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;
  return retrieveAndAwait(assoc, transaction, callArgument(callID));
}

int alternateCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  // With equal ids the call would be held and then retrieved at once, so the hold is left out.
  if (sameText(callID, viewOf(parameters, "heldCall"))) {
    assoc.warn("alternateCall: active call ", callID, " equals held call -- just retrieving call");
    return retrieveCall(assoc, transaction, parameters);
  }
  return leaveAndRetrieve(assoc, transaction, parameters, SipPrimitive::hold, callArgument(callID));
}

int reconnectCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  return leaveAndRetrieve(assoc, transaction, parameters, SipPrimitive::hangup,
                          callArgument(viewOf(parameters, "callID"), "200", "Normal call clearing"));
}

Element withUnhold(const Element& call) {
  call.appendChild(newElement("opt", {newElement("flag", "UNHOLD")}));
  return call;
}

int retrieveAndAwait(Association& assoc, Transaction& transaction, const Element& call) {
  return performAndAwait(assoc, transaction, SipPrimitive::reinvite, withUnhold(call));
}

Text refusedReinvite(const Element& event) {
  const CurrentTransaction current(event);
  // Requests from the other side and responses below 300 are no refusal. Status 491 with the text
  // "Request Pending" gives "491 Request Pending"; without a text it gives "491", with no trailing
  // blank.
  if (current.method != "INVITE" || current.role != kUac || current.status < 300) return std::nullopt;
  return concat(current.status, nonEmpty(current.status_text) ? " " : "", current.status_text);
}

std::string unexpectedState(const CallNews& news) {
  return concat("Unexpected call state ", viewOf(news.event, "state"));
}

Element unexpectedStateAnswer(const CallNews& news) {
  // Diagnostics are added for a status above 300, such as "486 Busy Here". A lower one leaves the
  // answer empty, and the state in the result is then the sole explanation.
  return news.status > 300 ? diagnostics(lastSipStatus(news)) : Element();
}

std::string lastSipStatus(const CallNews& news) {
  return concat(news.status, ' ', viewOf(news.event, "last_status_text"));
}

Element diagnostics(std::string_view sipStatus) {
  return newElement("diagnostics", {newElement("sipStatus", sipStatus)});
}

}  // namespace pal::pjsip
