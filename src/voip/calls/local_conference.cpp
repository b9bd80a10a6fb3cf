/*
 * Joins existing calls, and if asked a new one, under one conference number. `conferenceCall`
 * hands requests for a server conference to the REST stack; for others it walks through the
 * request's children and lets a `Joining` send one request for each call. That object remembers
 * the first refusal, while the transaction's handler shows whether a result is still to come by
 * events. `conclude` must therefore come last.
 */
#include "voip/calls/local_conference.hpp"

#include "main/core/stacks.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/account/account.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/common_call_keys.hpp"
#include "voip/calls/hold.hpp"
#include "voip/calls/outgoing_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr int kLastConferenceId = 99;

// Kept in the association's fields, so each association counts for itself.
struct ConferenceCounter {
  int next_conference_id = 1;
};

// Sends the requests of one conferenceCall. A refusal stops none of them, but once it has been given as the result,
// the remaining ones are not followed.
class Joining {
 public:
  Joining(Association& assoc, Transaction& transaction, std::string conference)
      : assoc_(assoc), transaction_(transaction), conference_(std::move(conference)) {}

  void activeCall(std::string_view call_id) {
    // When the user agent does not offer this request, that counts as a refusal like any other: an
    // earlier one is kept, and the remaining calls are still handled.
    if (assoc_.gateway().offers(SipPrimitive::intend)) {
      send(SipPrimitive::intend, joining(call_id));
    } else if (!first_refusal_) {
      first_refusal_ = kNotImplemented;
    }
  }

  void heldCall(std::string_view call_id) {
    // While no result has been given, the retrieve is followed and its event will provide one.
    // Afterwards the same request is sent without being followed.
    if (transaction_.reported) {
      send(SipPrimitive::reinvite, withUnhold(joining(call_id)));
    } else {
      retrieveAndAwait(assoc_, transaction_, joining(call_id));
    }
  }

  void incomingCall(std::string_view call_id, const Element& parameters) {
    const auto call = joining(call_id);
    call.appendText("code", "200");
    call.appendText("reason", "OK");
    // The media options come from the request as a whole, so each incoming call in it is answered
    // with the same ones.
    apply_call_common_keys(assoc_, parameters, call);
    send(SipPrimitive::answer_call, call);
  }

  void newCall(std::string_view destinationUri, const Element& parameters) {
    const auto call = joining(std::nullopt);
    call.appendText("dst_uri", pjsip::from_canonical(assoc_, destinationUri));
    call.appendCopies(parameters, {"codecs", "announceVideo"});
    if (transaction_.reported) {
      send(SipPrimitive::make_call, call);
      return;
    }
    // The record and the cancel handler are set before the call is placed, because `MakeCallEvent`
    // writes into this answer and `MakeCallCancel` reads the call id from it.
    transaction_.answer = newAnswer();
    replace_uri_and_number(assoc_, transaction_.answer, "destination", destinationUri);
    transaction_.on_cancel = MakeCallCancel;
    placeCall(assoc_, transaction_, call, MakeCallEvent);
  }

  // A retrieve or a new call, when there is one, gives the result by its events.
  int conclude() {
    // A handler means that events will bring the result, so finishing here would be too early.
    if (transaction_.on_event != nullptr) return 0;
    if (first_refusal_) return finish(assoc_, transaction_, *first_refusal_);
    return finish(assoc_, transaction_, 0, newAnswer({newElement("conferenceID", conference_)}));
  }

 private:
  Element joining(TextView call_id) const {
    auto call = callArgument(call_id);
    call.appendText("conference", conference_);
    return call;
  }

  void send(SipPrimitive primitive, const Element& call) {
    const int code = perform(assoc_, transaction_, primitive, call);
    // The message of the first refusal is kept, and later ones do not replace it.
    if (code < 0 && !first_refusal_) first_refusal_ = errmsg(assoc_, transaction_, code);
  }

  Association& assoc_;
  Transaction& transaction_;
  std::string conference_;
  Text first_refusal_;
};

}  // namespace

int drawConferenceId(Association& assoc) {
  auto& next = assoc.fields<ConferenceCounter>().next_conference_id;
  // Returns the current number and stores its successor: 98 is followed by 99, and 99 by 99 % 99 +
  // 1 = 1.
  return std::exchange(next, next % kLastConferenceId + 1);
}

int conferenceCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto conferenceID = parameters.getChildText("conferenceID");
  // A number is drawn only when the request brings none. This happens before the checks below, so
  // a request that fails them has still used it up.
  Joining joining(assoc, transaction, conferenceID ? *conferenceID : concat(drawConferenceId(assoc)));
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  if (const auto* rest = stacks(assoc).rest;
      rest != nullptr && parameters.hasAnyChild({"meetingToken", "sessionKey"})) {
    return rest->migrateToConferenceCall(assoc, transaction, parameters);
  }
  // At least one existing call is required. A `destinationUri` alone is refused, as there would be
  // nothing to join the new call to.
  if (!parameters.hasAnyChild({"callID", "heldCall", "incomingCall"})) {
    return finish(assoc, transaction, kMandatoryParameterMissing);
  }
  // The calls are handled in the order of the request, which also settles which refusal counts as
  // the first. A new call comes after them.
  for (const auto& child : parameters.children()) {
    if (child.getName() == "callID") joining.activeCall(child.textView());
    if (child.getName() == "heldCall") joining.heldCall(child.textView());
    if (child.getName() == "incomingCall") joining.incomingCall(child.textView(), parameters);
  }
  if (const auto destinationUri = parameters.getChildText("destinationUri")) {
    joining.newCall(*destinationUri, parameters);
  }
  return joining.conclude();
}

}  // namespace pal::pjsip
