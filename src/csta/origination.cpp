#include "csta/origination.hpp"

#include "csta/addresses.hpp"
#include "csta/call_store.hpp"
#include "csta/clearing.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/monitor.hpp"
#include "csta/monitor_records.hpp"
#include "csta/parked_requests.hpp"
#include "csta/session.hpp"
#include "csta/transport.hpp"
#include "main/core/stacks.hpp"
#include "main/dialling/canonical.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/uri.hpp"
#include "pal/host/stopping.hpp"

namespace pal::sipcsta {
namespace {

int MakeCallCancel(Association& assoc, Transaction& transaction, const Element&) {
  const auto call_id = filledText(transaction.answer, "callID");
  const auto device = filledText(transaction.answer, "deviceID");
  transaction.fields<Call>().cancel_pending = !call_id || !device;
  if (!call_id || !device) {
    if (isParked(transaction)) transaction.keepTimer();
    return 0;
  }
  transaction.on_cancel = nullptr;
  const int code = submit_monitored(assoc, transaction, newClearRequest(*call_id, *device), *device);
  reportOnce(assoc, transaction, kCanceled, transaction.answer);
  // A clear that could not go out leaves nothing to follow.
  return giveUpUnlessSent(assoc, transaction, code);
}

int MakeCallMonitorCancel(Association& assoc, Transaction& transaction, const Element&) {
  transaction.fields<Call>().cancel_pending = true;
  return monitorIdOf(transaction) ? giveUp(assoc, transaction, kCanceled) : 0;
}

// Begins each run of the operation. False when the client has cancelled it since the last one.
bool beginRun(Association& assoc, Transaction& transaction, const Element& parameters) {
  transaction.stack = kCstaStack;
  auto& call = transaction.fields<Call>();
  if (call.cancel_pending) {
    runStopping(transaction.on_cancel, assoc, transaction, parameters);
    giveUp(assoc, transaction, kCanceled, transaction.answer);
    return false;
  }
  transaction.on_cancel = MakeCallCancel;
  return true;
}

// An answer that is built before the server has named the call, so that the events do not name its parties.
Element newAnswerTemplate(const Association& assoc, std::initializer_list<Element> details, TextView originating,
                          TextView destination) {
  auto answer = newConnection("answer", "", "");
  for (const auto& detail : details) answer.appendChild(detail);
  pal::replace_uri_and_number(assoc, answer, "originating", originating);
  pal::replace_uri_and_number(assoc, answer, "destination", destination);
  return answer;
}

// With an outgoing identity the reports still show the number without the identity's code.
std::string prepareDialling(const Association& assoc, Transaction& transaction, const Element& parameters,
                            std::string_view device, std::string_view destination) {
  transaction.fields<Call>().call_parameters = parameters;
  const auto number = normalizeOutboundURI(assoc, destination);
  const auto identity = filledText(parameters, "outgoingIdentity");
  if (identity) {
    transaction.answer =
        newAnswerTemplate(assoc, {newElement("cause"), newElement("callDirection", kOutbound)}, device, number);
  }
  return insertOstrelOutgoingIdentity(number, identity);
}

Element newMakeCallRequest(std::string_view device, std::string_view number, const Element& parameters) {
  auto request =
      newRequest("MakeCall", {newElement("callingDevice", device), newElement("calledDirectoryNumber", number)});
  if (filledText(parameters, "autoOriginate")) request.appendCopies(parameters, {"autoOriginate"});
  return request;
}

int sendAndFollow(Association& assoc, Transaction& transaction, const Element& request, std::string_view device) {
  listen(assoc, transaction, request);
  return submit_monitored(assoc, transaction, request, device);
}

// The server sends events only for a device that is monitored.
int placeCall(Association& assoc, Transaction& transaction, const Element& request, std::string_view device) {
  if (monitorIdOf(transaction) || monitorOf(assoc, findMonitorRecord(assoc, device)) != nullptr) {
    stateOf(transaction) = State::CallStarted;
    return sendAndFollow(assoc, transaction, request, device);
  }
  stateOf(transaction) = State::MonitorStartRequested;
  transaction.fields<Call>().temporary_monitor_uri = device;
  transaction.on_cancel = MakeCallMonitorCancel;
  return submit(assoc, transaction, newMonitorStartRequest(device));
}

std::string pickupDialString(const Association& assoc, std::string_view code, std::string_view called) {
  auto parts = split_uri(sipcsta::from_canonical(assoc, called));
  parts.user = concat('*', code, '*', parts.user);
  parts.params.clear();
  return parts.joined();
}

void takeNewCall(const Association& assoc, Transaction& transaction, const Element& connection, const Element& answer) {
  storeCallID(assoc, connection, kOutbound);
  for (const auto* name : {"callID", "deviceID"}) {
    answer.replaceText(name, filledText(connection, name));
    if (!filledText(answer, name)) answer.removeChild(name);
  }
  transaction.answer = answer;
  transaction.fields<Call>().result = kSuccess;
}

// The events may still name the call, unless the answer's empty call id shuts them all out.
int reportMissingCall(Association& assoc, Transaction& transaction) {
  progress(assoc, transaction, kResultMissing);
  return awaitsCallId(transaction) ? giveUp(assoc, transaction, kResultMissing) : 0;
}

}  // namespace

int makeCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto originating = filledText(parameters, "originatingUri");
  const auto destination = filledText(parameters, "destinationUri");
  if (!originating || !destination) return result(assoc, transaction, kMandatoryParameterMissing);
  if (!beginRun(assoc, transaction, parameters)) return 0;
  if (!sessionOpen(assoc)) return attach(assoc, transaction, makeCall, parameters);

  const auto device = normalizeDeviceURI(assoc, *originating);
  const auto number = prepareDialling(assoc, transaction, parameters, device, *destination);
  return placeCall(assoc, transaction, newMakeCallRequest(device, number, parameters), device);
}

int consultationCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = filledText(parameters, "callID");
  const auto destination = filledText(parameters, "destinationUri");
  if (!call_id || !destination) return result(assoc, transaction, kMandatoryParameterMissing);
  if (!beginRun(assoc, transaction, parameters)) return 0;

  const auto device = getDeviceId(assoc, call_id);
  const auto number = prepareDialling(assoc, transaction, parameters, device, *destination);
  const auto request = newRequest(
      "ConsultationCall", {newConnection("existingCall", call_id, device), newElement("consultedDevice", number)});
  return placeCall(assoc, transaction, request, device);
}

int pickupCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto caller = filledText(parameters, "originatingUri");
  const auto destination = filledText(parameters, "destinationUri");
  const auto pickup_device = filledText(parameters, "pickupDeviceUri");
  if (!caller || !destination || !pickup_device) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto code = filledText(assoc.getChild("featureCodes"), "PICKUP_CALL");
  if (!code) return result(assoc, transaction, "ENOSYS: no featurecode PICKUP_CALL");

  const auto device = normalizeDeviceURI(assoc, *pickup_device);
  const auto called = pal::to_canonical(assoc, destination);
  transaction.answer =
      newAnswerTemplate(assoc, {newElement("callDirection", kInbound)}, pal::to_canonical(assoc, caller), called);
  const auto request = newMakeCallRequest(device, pickupDialString(assoc, *code, called), parameters);
  return sendAndFollow(assoc, transaction, request, device);
}

int MakeCallResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto connection = response.getChild("callingDevice");
  if (!connection) return reportMissingCall(assoc, transaction);
  takeNewCall(assoc, transaction, connection, firstPresent(transaction.answer, newAnswer()));
  progress(assoc, transaction, "Initiated", withStack(transaction.answer.cloneElement("information")));
  runPendingCancel(assoc, transaction);
  return 0;
}

int ConsultationCallResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto connection = response.getChild("initiatedCall");
  if (!connection) return reportMissingCall(assoc, transaction);
  takeNewCall(assoc, transaction, connection, newAnswer());
  return progress(assoc, transaction, "Initiated", transaction.answer);
}

void runPendingCancel(Association& assoc, Transaction& transaction) {
  if (transaction.fields<Call>().cancel_pending) runStopping(MakeCallCancel, assoc, transaction);
}

}  // namespace pal::sipcsta
