/*
 * Turns a client's operation on an existing call into one request to the server. Each operation
 * hands `control` a service name and a list of arguments; `control` checks the parameters, builds
 * the children in the listed order and submits the request. The handlers at the end take the
 * server's answer and give the client its result. Deflections and transfers also leave a hand-over
 * note in the transaction before they send, and HandOverResponse reads it to decide how long the
 * transaction stays.
 */
#include "csta/call_control.hpp"

#include "csta/addresses.hpp"
#include "csta/call_store.hpp"
#include "csta/call_takeover.hpp"
#include "csta/elements.hpp"
#include "csta/giving_up.hpp"
#include "csta/parked_requests.hpp"
#include "csta/transport.hpp"
#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"
#include "main/dialling/canonical.hpp"
#include "main/dialling/sip_numbers.hpp"

namespace pal::sipcsta {
namespace {

// The span can run twice in a row: HandOverResponse starts it as a guard, and when that runs out
// pickupTimeout starts it once more as a linger, 3000 ms each time.
constexpr auto kPickupWindow = 3000ms;

// How the client's text goes into the request: as the call id of a connection on the device, as a
// destination rewritten by normalizeOutboundURI, or unchanged.
enum class Form : std::uint8_t { Connection, Destination, Verbatim };

// One child of a request, and the client's parameter that it is made from.
struct Argument {
  std::string_view role;
  std::string_view parameter;
  Form form = Form::Connection;
};

constexpr Argument kActiveCall = {"activeCall", "callID"};
constexpr Argument kHeldCall = {"heldCall", "heldCall"};

constexpr Argument destinationAs(std::string_view role) { return {role, "destinationUri", Form::Destination}; }

Element newArgument(const Association& assoc, const Argument& argument, std::string_view text,
                    std::string_view device) {
  if (argument.form == Form::Connection) return newConnection(argument.role, text, device);
  if (argument.form == Form::Destination) return newElement(argument.role, normalizeOutboundURI(assoc, text));
  return newElement(argument.role, text);
}

// Every argument is mandatory, and every connection is on the device of `callID`.
int control(Association& assoc, Transaction& transaction, const Element& parameters, std::string_view service,
            std::initializer_list<Argument> arguments) {
  // Looked up before `callID` is checked; without one it is the user's own device. That fallback
  // is not sent, since the operations here all list `callID` and the loop then rejects the
  // request.
  const auto device = getDeviceId(assoc, parameters.getChildText("callID"));
  const auto request = newRequest(service);
  for (const auto& argument : arguments) {
    const auto text = filledText(parameters, argument.parameter);
    if (!text) return result(assoc, transaction, kMandatoryParameterMissing);
    request.appendChild(newArgument(assoc, argument, *text, device));
  }
  return submit_monitored(assoc, transaction, request, device);
}

void notePickupHandover(const Association& assoc, Transaction& transaction, const Element& parameters) {
  auto& handover = transaction.fields<PickupHandover>();
  if (const auto pickup = filledText(parameters, "pickupUri")) {
    // The qualified name matters: plain to_canonical would find the one of this namespace, which
    // is for what the server reported.
    handover.pickup_uri = pal::to_canonical(assoc, pickup);
    assoc.debug("pickup_uri = ", pickup);
  }
  const auto destination = filledText(parameters, "destinationUri");
  // Noted only when there is a VoIP stack. The destination becomes canonical first, and then takes
  // pjsip's own form.
  if (destination && stacks(assoc).voip != nullptr) {
    handover.transfer_uri = pjsip::from_canonical(assoc, pal::to_canonical(assoc, destination));
    assoc.debug("transfer_uri = ", handover.transfer_uri);
  }
}

int pickupTimeout(Association&, Transaction& transaction, const Element&) {
  // Cleared first, so that the end of the linger does not come back here and start yet another
  // 3000 ms.
  transaction.on_timer = nullptr;
  transaction.restartTimer(kPickupWindow, TimerKind::Linger);
  return 0;
}

}  // namespace

int holdCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  return control(assoc, transaction, parameters, "HoldCall", {{"callToBeHeld", "callID"}});
}

int retrieveCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  return control(assoc, transaction, parameters, "RetrieveCall", {{"callToBeRetrieved", "callID"}});
}

int generateDigits(Association& assoc, Transaction& transaction, const Element& parameters) {
  return control(assoc, transaction, parameters, "GenerateDigits",
                 {{"connectionToSendDigits", "callID"}, {"charactersToSend", "digits", Form::Verbatim}});
}

int deflectCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  notePickupHandover(assoc, transaction, parameters);
  return control(assoc, transaction, parameters, "DeflectCall",
                 {{"callToBeDiverted", "callID"}, destinationAs("newDestination")});
}

int alternateCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  // With `callID` and `heldCall` both "17" there is nothing to swap, and the request becomes a
  // RetrieveCall for 17.
  if (const auto call_id = filledText(parameters, "callID"); sameText(call_id, parameters.getChildText("heldCall"))) {
    assoc.warn("alternateCall: active call ", call_id, " equals held call -- just retrieving call");
    return retrieveCall(assoc, transaction, parameters);
  }
  return control(assoc, transaction, parameters, "AlternateCall", {kHeldCall, kActiveCall});
}

int reconnectCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  return control(assoc, transaction, parameters, "ReconnectCall", {kActiveCall, kHeldCall});
}

int transferCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  notePickupHandover(assoc, transaction, parameters);
  // Without a destination the two calls are joined, and `heldCall` becomes mandatory through
  // kHeldCall. A `pickupUri` has been noted by then in either case.
  if (!filledText(parameters, "destinationUri")) {
    return control(assoc, transaction, parameters, "TransferCall", {kHeldCall, kActiveCall});
  }
  return control(assoc, transaction, parameters, "SingleStepTransferCall",
                 {kActiveCall, destinationAs("transferredTo")});
}

int conferenceCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!filledText(parameters, "destinationUri")) {
    return control(assoc, transaction, parameters, "ConferenceCall", {kHeldCall, kActiveCall});
  }
  return control(assoc, transaction, parameters, "SingleStepConferenceCall",
                 {kActiveCall, destinationAs("deviceToJoin")});
}

int CallControlResponse(Association& assoc, Transaction& transaction, const Element&) {
  // A transfer that was parked listens, which would keep it alive for good.
  if (listensInVain(assoc, transaction)) stoplisten(assoc, transaction);
  return result(assoc, transaction, 0);
}

// A HoldCall is sent by two operations: for answerCall its answer is the signal to send the
// AnswerCall, and for holdCall it is the result.
int HoldCallResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (transaction.method == "answerCall") return answerOnHoldCallResponse(assoc, transaction, response);
  return transaction.method == "holdCall" ? result(assoc, transaction, 0) : 0;
}

// The VoIP stack looks for the hand-over among the live transactions, so this one stays a little longer.
int HandOverResponse(Association& assoc, Transaction& transaction, const Element& response) {
  // A `transfer_uri` alone does not lengthen the stay; only a pickup address does. The client's
  // result is not delayed, as CallControlResponse gives it right below.
  if (transaction.fields<PickupHandover>().pickup_uri) {
    transaction.on_timer = pickupTimeout;
    transaction.restartTimer(kPickupWindow, TimerKind::Guard);
  }
  return CallControlResponse(assoc, transaction, response);
}

}  // namespace pal::sipcsta
