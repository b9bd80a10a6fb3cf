/*
 * Lets a transaction take on a call that it did not place. Each operation first fills the
 * transaction's answer with the call, because the event handlers recognise their call by the id
 * there, and then listens for events. answerCall can put another call on hold first; the
 * AnswerCall then waits for answerOnHoldCallResponse. adoptCall and acceptTransfer give their
 * result at once and send no request of their own.
 */
#include "csta/call_takeover.hpp"

#include <utility>

#include "csta/call_store.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/parked_requests.hpp"
#include "csta/session.hpp"
#include "csta/transport.hpp"
#include "main/core/stacks.hpp"

namespace pal::sipcsta {
namespace {

// If the HoldCall gets no answer within 2000 ms, the timer calls answerOnHoldCallResponse and the
// call is answered all the same.
constexpr auto kLongestWaitForHold = 2000ms;
constexpr auto kLingerAfterAnswering = 30'000ms;

Element listenForAnswering(Association& assoc, Transaction& transaction) {
  const auto& answer = transaction.answer;
  auto request =
      newRequest("AnswerCall",
                 {newConnection("callToBeAnswered", answer.getChildText("callID"), answer.getChildText("deviceID"))});
  // Listening starts before the caller submits the request, so its events find the transaction
  // ready.
  listen(assoc, transaction, request);
  return request;
}

}  // namespace

int answerCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = filledText(parameters, "callID");
  if (!call_id) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto named_device = filledText(parameters, "deviceID");
  const auto device = named_device ? *named_device : getDeviceId(assoc, call_id);
  transaction.answer = newConnection("answer", call_id, device);

  const auto call_to_hold = filledText(parameters, "callToBeHeld");
  if (!call_to_hold) return submit_monitored(assoc, transaction, listenForAnswering(assoc, transaction), device);

  // Set before the HoldCall leaves: the flag marks that the AnswerCall is still owed.
  transaction.fields<Call>().answerCall_pending = true;
  transaction.on_timer = answerOnHoldCallResponse;
  transaction.restartTimer(kLongestWaitForHold, TimerKind::Linger);
  const auto request = newRequest("HoldCall", {newConnection("callToBeHeld", call_to_hold, device)});
  submit_monitored(assoc, transaction, request, device);
  return 0;
}

// A client that cancelled while the HoldCall was out no longer wants the call answered.
int answerOnHoldCallResponse(Association& assoc, Transaction& transaction, const Element&) {
  // Both the answer and the timer lead here. The exchange lets the first through and turns the
  // second away, so the AnswerCall is not sent twice.
  if (!std::exchange(transaction.fields<Call>().answerCall_pending, false) || transaction.cancelled()) return 0;
  transaction.restartTimer(kLingerAfterAnswering, TimerKind::Linger);
  return giveUpUnlessSent(assoc, transaction, submit(assoc, transaction, listenForAnswering(assoc, transaction)));
}

int AnswerCallResponse(Association& assoc, Transaction& transaction, const Element&) {
  if (transaction.method != "answerCall") return 0;
  // The call may have ended elsewhere meanwhile.
  if (stateOf(transaction) == State::Disconnected) return 0;
  // Only progress; the result follows with the events, such as EstablishedEvent with its status
  // 200.
  return progress(assoc, transaction, "Initiated");
}

int adoptCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = filledText(parameters, "callID");
  if (!call_id) return result(assoc, transaction, kMandatoryParameterMissing);
  // A copy, so that later events change the transaction's answer and not the stored entry.
  transaction.answer = getCallInfo(assoc, call_id).cloneElement("answer");
  if (!transaction.answer) return result(assoc, transaction, "No such call identifier");

  transaction.stack = kCstaStack;
  // The call has ended, or no session is to come that could bring an event of it.
  if (transaction.answer.hasChild("formerCallID")) return result(assoc, transaction, 0);
  if (!sessionOpen(assoc) && !sessionWillReopen(assoc)) {
    result(assoc, transaction, 0);
    return progress(assoc, transaction, kConnectionError, withStack(newInformation()));
  }
  // This request is handed to `listen` only; nothing here submits it.
  listen(assoc, transaction, newRequest("AdoptCall", {newConnection("callToBeAdopted", call_id, std::nullopt)}));
  return result(assoc, transaction, 0);
}

int acceptTransfer(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = filledText(parameters, "callID");
  if (!call_id) return result(assoc, transaction, kMandatoryParameterMissing);
  transaction.answer = getCallInfo(assoc, call_id).cloneElement("answer");
  if (!transaction.answer) return result(assoc, transaction, "ENOENT: No such call identifier");

  // The events that follow start from Originated instead of the Early that CallEvent assumes for a
  // transaction without state.
  stateOf(transaction) = State::Originated;
  transaction.fields<Call>().result = kSuccess;
  listen(assoc, transaction, newRequest("MakeCall", {newElement("callID", *call_id)}));
  return result(assoc, transaction, 0, transaction.answer);
}

}  // namespace pal::sipcsta
