/*
 * Applies the events of a call to the transaction that follows it. MakeCallEvent first makes sure
 * that the event can belong to that call; CallEvent then looks its name up in a table, runs the
 * procedure named there, copies fields into the answer, drops a second monitor's copy, sets the
 * state and reports. The call id in the answer ties later events to the same call. AnswerCallEvent
 * and AdoptCallEvent are filters in front of the same path. From status 300 on the transaction
 * stops following and lingers.
 */
#include "csta/call_events.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "csta/addresses.hpp"
#include "csta/call_store.hpp"
#include "csta/clearing.hpp"
#include "csta/elements.hpp"
#include "csta/event_translation.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/hold_machine.hpp"
#include "csta/monitor.hpp"
#include "csta/origination.hpp"
#include "csta/parked_requests.hpp"
#include "csta/session.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kLingerAfterCall = 120'000ms;

// The status codes are those of SIP.
constexpr int kSettlesCall = 200;
// In the table below, 100 to 183 only report progress, 200 also gives the result, and 603 gives it
// if none was given and ends the following.
constexpr int kEndsCall = 300;

enum class Procedure : std::uint8_t { None, Hold, Failure, Clearing, Transfer };

// The defaults describe an unknown event: status 0, no procedure and no state, so it is still
// reported to the client but gives no result and sets no state of its own.
struct EventKind {
  std::string_view name;
  std::optional<State> state;  // Nothing leaves it to the procedure, or unchanged.
  int status = 0;
  Procedure procedure = Procedure::None;
};

// Names must match exactly, hence a row for each spelling of the transfer event. Held and
// retrieved calls get their state from the hold machine.
constexpr auto kEventKinds = std::to_array<EventKind>({
    {"ServiceInitiatedEvent", State::Early, 100},
    {"OriginatedEvent", State::Early, 100},
    {"DeliveredEvent", State::Early, 180},
    {"DivertedEvent", State::Early, 181},
    {"NetworkReachedEvent", std::nullopt, 183},
    {"EstablishedEvent", State::Confirmed, 200},
    {"HeldEvent", std::nullopt, 200, Procedure::Hold},
    {"RetrievedEvent", std::nullopt, 200, Procedure::Hold},
    {"FailedEvent", State::Disconnected, 603, Procedure::Failure},
    {"ConnectionClearedEvent", State::Disconnected, 603, Procedure::Clearing},
    {"TransferedEvent", State::Disconnected, 603, Procedure::Transfer},
    {"TransferredEvent", State::Disconnected, 603, Procedure::Transfer},
});

constexpr auto kTransferRows = std::to_array<KeyMapping>({
    {{"transferringDevice", "deviceIdentifier"}, "transferring", sipcsta::replace_uri_and_number},
    {{"transferredToDevice", "deviceIdentifier"}, "newDestination", sipcsta::replace_uri_and_number},
    {"cause", "cause"},
});

// For the client this is a plain clearing, with the transferring device in the place of the
// releasing one.
constexpr auto kConsultedCallClearedRows = std::to_array<KeyMapping>({
    {{"transferringDevice", "deviceIdentifier"}, "releasing", sipcsta::replace_uri_and_number},
    {"cause", "cause"},
});

EventKind kindOf(const Association& assoc, std::string_view name) {
  const auto found = std::ranges::find(kEventKinds, name, &EventKind::name);
  if (found != kEventKinds.end()) return *found;
  assoc.warn("unhandled MakeCallEvent: ", name);
  return {};
}

Text transferredCallId(const Element& event, TextView call_id, TextView device) {
  for (const auto& item : event.getChild("transferredConnections").children()) {
    // Call id and device must both fit. If call 17 on A becomes 21, the item with old id 17 and
    // endpoint A gives 21, while one with 17 and endpoint B is passed over.
    const bool ours = sameText(item.getChildText("oldConnection", "callID"), call_id) &&
                      sameText(item.getChildText("endpoint", "deviceID"), device);
    if (auto new_id = item.getChildText("newConnection", "callID"); ours && new_id) return new_id;
  }
  return std::nullopt;
}

// The call as which the user's device goes on after a transfer, if it does.
Element lookupTransferredNewCall(const Association& assoc, const Element& answer, const Element& event) {
  const auto device = answer.getChildText("deviceID");
  const auto new_id = transferredCallId(event, answer.getChildText("callID"), device);
  if (!new_id) return {};

  const auto new_call = newConnection("newCall", new_id, device);
  const auto other_party = deviceIn(event, "transferredToDevice");
  // On an inbound call the new party is the caller and the user's device the destination;
  // otherwise the roles are swapped.
  const bool inbound = answer.getChildText("callDirection") == kInbound;
  sipcsta::replace_uri_and_number(assoc, new_call, "originating", inbound ? other_party : device);
  sipcsta::replace_uri_and_number(assoc, new_call, "destination", inbound ? device : other_party);
  new_call.appendCopies(answer, {"callDirection"});
  return withStack(new_call);
}

// What the user did comes first, then the stored direction, and only then the event itself.
Text findCallDirection(const Association& assoc, Transaction& transaction, const Element& event) {
  const auto& method = transaction.method;
  if (placesCall(transaction) || method == "acceptTransfer") return Text(kOutbound);
  if (method == "answerCall" || method == "pickupCall") return Text(kInbound);

  const auto& answer = transaction.answer;
  if (auto stored = getCallInfo(assoc, answer.getChildText("callID")).getChildText("callDirection")) {
    assoc.debug("addCallDirection from stored info: ", stored);
    return stored;
  }
  if (isInboundCstaCall(assoc, transaction, event, answer)) return Text(kInbound);
  if (isOutboundCstaCall(assoc, transaction, event, answer)) return Text(kOutbound);
  return std::nullopt;
}

bool isOutboundDeliveredEvent(const Association& assoc, TextView device, const Element& event) {
  const auto calling = deviceIn(event, "callingDevice");
  if (!device || !calling) return false;
  assoc.debug("isOutboundDeliveredEvent: monitoring ", device, ", calling ", calling, ", canonical ",
              sipcsta::to_canonical(assoc, calling));
  return isSameDevice(assoc, calling, device);
}

// What one event of the call does to its transaction, which has an answer.
class CallEvent {
 public:
  // Members are initialised in declaration order, so event_ has to stay declared before name_,
  // which is read from it.
  CallEvent(Association& assoc, Transaction& transaction, Element event, std::string_view name)
      : assoc_(assoc),
        transaction_(transaction),
        call_(transaction.fields<Call>()),
        answer_(transaction.answer),
        event_(std::move(event)),
        kind_(kindOf(assoc, name)),
        name_(progressNameOf(event_)),
        rows_(transaction.method == "pickupCall" ? pickupEventTranslations() : inboundEventTranslations()) {}

  int handle() {
    const auto previous = stateOf(transaction_) == State::None ? State::Early : stateOf(transaction_);
    // Runs before the duplicate check, because it may rename the event, and isDuplicate compares
    // the name as reported.
    runProcedure(previous);
    fillAnswer();
    // A duplicate has still added its fields to the answer by now, but it sets no state and
    // reports nothing.
    if (isDuplicate()) return 0;

    call_.last_event = name_;
    call_.last_event_monid = event_.getChildText("monitorCrossRefID");
    // A hold outcome goes first, then the table, else the state stays: NetworkReachedEvent leaves
    // Early as Early.
    stateOf(transaction_) = hold_ ? hold_->state : kind_.state.value_or(previous);
    if (kind_.status >= kEndsCall) stopFollowing();
    report();
    return kind_.status;
  }

 private:
  void runProcedure(State previous) {
    switch (kind_.procedure) {
      case Procedure::None: break;
      case Procedure::Hold:
        hold_ = hold_retrieve_fsm(assoc_, previous, event_);
        name_ = hold_->progress_name;
        break;
      case Procedure::Failure:
        name_ = "ConnectionCleared";
        call_.result = kFailed;
        break;
      case Procedure::Clearing:
        // The result depends on what cleared the call: an operation that clears calls gives
        // kCanceled, anything else kFailed. Once a result has been reported, it is left alone.
        if (!transaction_.reported) call_.result = clearsCall(event_.getChildText("method")) ? kCanceled : kFailed;
        break;
      case Procedure::Transfer: followTransfer(); break;
    }
  }

  void followTransfer() {
    rows_ = kTransferRows;
    const auto call_id = followedCallId(transaction_);
    const auto device = answer_.getChildText("deviceID");
    // The user's device goes on under a new id: the new call is stored and added to the answer,
    // and the old one is reported as cleared by the transferring device.
    if (const auto new_call = lookupTransferredNewCall(assoc_, answer_, event_)) {
      storeCallID(assoc_, new_call);
      answer_.appendChild(new_call);
      cleared_report_ = newClearedByTransfer(assoc_, call_id, device, deviceIn(event_, "transferringDevice"));
    } else if (sameText(event_.getChildText("secondaryOldCall", "callID"), call_id)) {
      // The followed call is the secondary one, so there is no transfer to show, just an end.
      name_ = "ConnectionCleared";
      rows_ = kConsultedCallClearedRows;
    } else {
      const auto old_call_id = firstPresent(event_.getChildText("primaryOldCall", "callID"), call_id);
      cleared_report_ = newClearedByTransfer(assoc_, old_call_id, device, device);
    }
  }

  // An outbound call that was taken over from elsewhere must not get the user's own device as the party it reached.
  std::vector<KeyMapping> applicableRows() {
    const bool reaches_own_device = answer_.getChildText("callDirection") == kOutbound && !placesCall(transaction_) &&
                                    isInboundCstaCall(assoc_, transaction_, event_, newInformation());
    std::vector<KeyMapping> rows;
    for (const auto& row : rows_) {
      const auto key = row.dest.names().back();
      if (reaches_own_device && (key == "alerting" || key == "answering")) {
        assoc_.debug("ignoring ", key);
      } else {
        rows.push_back(row);
      }
    }
    return rows;
  }

  void fillAnswer() {
    copyKeywise(assoc_, answer_, event_, applicableRows());
    // An event that begins an outbound call writes the store entry; after any other, the device in
    // the answer is put back to the stored one.
    if (beginsOutboundCall(name_)) {
      storeCallID(assoc_, answer_, kOutbound);
    } else {
      restoreDeviceID(assoc_, answer_);
    }
    if (kind_.status < kEndsCall && !answer_.hasChild("callDirection")) {
      answer_.appendText("callDirection", findCallDirection(assoc_, transaction_, event_));
    }
  }

  // When both ends of a call are monitored, each event comes twice.
  bool isDuplicate() const {
    const auto id = event_.getChildText("monitorCrossRefID");
    // Only the directly preceding event counts. Delivered from monitor 5 and then from 6 is a
    // duplicate; from 5 twice it is not, nor is it when the last event had no id.
    if (call_.last_event != name_ || !call_.last_event_monid || call_.last_event_monid == id) return false;
    assoc_.warn("duplicate event ", name_, " from different monitor: ", id, ", ", call_.last_event_monid);
    return true;
  }

  void stopFollowing() {
    transaction_.on_cancel = nullptr;
    // An answerOnHoldCallResponse still to come, by answer or timer, then finds nothing pending
    // and sends no AnswerCall for the ended call.
    call_.answerCall_pending = false;
    stoplisten(assoc_, transaction_);
    transaction_.restartTimer(kLingerAfterCall, TimerKind::Linger);
    stopMonitorId(assoc_, transaction_, monitorIdOf(transaction_));
  }

  void report() {
    // A copy, so that the hold fields go into this report only and not into the answer.
    const auto information = answer_.cloneElement("information");
    if (hold_) addHoldFields(assoc_, information, *hold_, answer_.getChildText("deviceID"));
    // The progress goes out before the result. A cancel that was waiting runs only while the call
    // lives, and the old call's clearing after a transfer comes last.
    progress(assoc_, transaction_, name_, withStack(information));
    if (kind_.status >= kSettlesCall) reportOnce(assoc_, transaction_, call_.result, answer_);
    if (kind_.status < kEndsCall) runPendingCancel(assoc_, transaction_);
    if (cleared_report_) progress(assoc_, transaction_, "ConnectionCleared", withStack(cleared_report_));
  }

  Association& assoc_;
  Transaction& transaction_;
  Call& call_;
  Element answer_;
  Element event_;
  EventKind kind_;
  std::string name_;
  std::span<const KeyMapping> rows_;
  std::optional<HoldOutcome> hold_;
  Element cleared_report_;
};

}  // namespace

Text followedCallId(const Transaction& transaction) {
  return firstPresent(transaction.answer.getChildText("callID"), transaction.answer.getChildText("formerCallID"));
}

std::vector<Transaction*> followersOf(const Association& assoc, TextView call_id) {
  std::vector<Transaction*> followers;
  // Two absent ids would compare equal below, so a missing id must stop here.
  if (!call_id) return followers;
  // One that follows the call names it in its answer, as its callID or, with no callID, as its formerCallID.
  for (auto* other : assoc.listTransactionsOfCall(*call_id, {})) {
    if (usesTransport(*other) && followsCall(*other) && followedCallId(*other) == call_id) followers.push_back(other);
  }
  return followers;
}

int MakeCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto name = event.getChildText("event");
  if (!contains(name, "Event")) {
    assoc.debug("MakeCallEvent: unhandled ", name);
    return 0;
  }
  const auto call_id = followedCallId(transaction);
  if (call_id && !checkEventCallid(assoc, event, call_id)) {
    assoc.debug("MakeCallEvent: different call");
    return 0;
  }
  // A call whose request waits for the session, or went into one that has closed, has no events there: any that come
  // are another call's.
  if (!call_id && (isParked(transaction) || usedSessionClosed(assoc, transaction))) {
    assoc.debug("MakeCallEvent: request not sent");
    return 0;
  }
  if (!transaction.answer) transaction.answer = newAnswer();
  return CallEvent(assoc, transaction, event, *name).handle();
}

int AnswerCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto name = progressNameOf(event);
  if (beginsOutboundCall(name) || name == "Delivered") return 0;
  return MakeCallEvent(assoc, transaction, event);
}

int AdoptCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto name = progressNameOf(event);
  if (beginsOutboundCall(name)) return 0;
  // A ringing event passes only when the user's device is the caller: with A as that device, A
  // calling B goes on and B calling A is dropped.
  if (name == "Delivered" && !isOutboundDeliveredEvent(assoc, transaction.answer.getChildText("deviceID"), event)) {
    return 0;
  }
  return MakeCallEvent(assoc, transaction, event);
}

}  // namespace pal::sipcsta
