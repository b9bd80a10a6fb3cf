/*
 * Reports that the call a transaction follows has been replaced by another. handleReplacedCall
 * first checks that the transaction is concerned, then either clears both calls, when they belong
 * to a migration, or builds a "Transferred" report. The report starts as a copy of the
 * transaction's answer, to which the new call and the transferring party are added. The answer
 * itself is updated too, so that what is later read from it knows the new far end.
 */
#include "voip/calls/replaced_call.hpp"

#include "main/core/shared_fields.hpp"
#include "main/dialling/canonical.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/calls/call_report.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/report.hpp"

namespace pal::pjsip {
namespace {

// Looks through the association's transactions for a migration that clears its local legs and
// names this call. A parameter counts when its name ends with "Call", with a capital: "heldCall"
// does, "callID" does not.
bool isMigratedLocalLeg(const Association& assoc, TextView call_id) {
  for (const auto* transaction : assoc.listTransactions()) {
    const auto* migration = transaction->find<CallMigration>();
    if (migration == nullptr || !migration->clearMigratedLocalLegs) continue;
    for (const auto& parameter : transaction->parameters.children()) {
      if (parameter.getName().ends_with("Call") && parameter.textView() == call_id) return true;
    }
  }
  return false;
}

TextView directionOf(const CallNews& call) {
  if (call.role == kUas) return kInbound;
  // The role decides. The direction that the event states is used only when the role is neither of
  // the two.
  return call.role == kUac ? kOutbound : viewOf(call.event, "direction");
}

Element describeNewCall(const Association& assoc, const CallNews& call) {
  const auto direction = directionOf(call);
  const auto newCall = newElement("newCall");
  addCallIdentity(newCall, call);
  // The account of this side is the destination of an inbound call and the originator of an
  // outbound one. With no known direction neither party is written.
  if (direction == kInbound) {
    writeParty(assoc, newCall, "destination", call.acc_uri);
    writeParty(assoc, newCall, "originating", call.remote_uri);
    newCall.appendText("originatingDisplayName", viewOf(call.event, "remote_display_name"));
    newCall.appendText("autoAnswer", "done");
  } else if (direction == kOutbound) {
    writeParty(assoc, newCall, "destination", call.remote_uri);
    writeParty(assoc, newCall, "originating", call.acc_uri);
  }
  newCall.appendText("cause", "transfer");
  newCall.appendText("callDirection", direction);
  newCall.appendChild(tlsActive(call.event));
  newCall.appendChild(collaborationOf(call.event));
  return withStack(newCall);
}

// The far end of the old call, in canonical form.
std::string transferringParty(const Association& assoc, const Element& record, const Element& replaced) {
  // The replaced call's own remote URI comes first. Failing that, the record is searched by
  // direction, and for an outbound call the party that answered goes before the one that was
  // alerted or dialled, since the call may have ended up elsewhere than at its destination.
  if (const auto remote_uri = viewOf(replaced, "remote_uri")) return pjsip::to_canonical(assoc, remote_uri);
  const auto direction = viewOf(record, "callDirection");
  if (direction == kInbound) return pal::to_canonical(assoc, viewOf(record, "originatingUri"));
  if (direction != kOutbound) return {};
  return pal::to_canonical(assoc, firstPresent(viewOf(record, "answeringUri"), viewOf(record, "alertingUri"),
                                               viewOf(record, "destinationUri")));
}

}  // namespace

int handleReplacedCall(Association& assoc, Transaction& transaction, const Element& event) {
  // The new call is either nested in the event or is the event itself, whereas the id of the
  // replaced call is read from the outer event in both cases.
  const CallNews call(firstPresent(event.getChild("new_call"), event));
  const auto replaced_id = CallNews(event).replacedCallId();
  if (!followsCall(transaction, replaced_id)) {
    assoc.debug("handleReplacedCall: ", transaction.ID, " does not follow call ", replaced_id);
    return 0;
  }
  if (isMigratedLocalLeg(assoc, replaced_id)) {
    assoc.warn("handleReplacedCall: clearing the local legs ", call.call_id, " and ", replaced_id,
               " of a migrated call");
    hangUpTransferred(assoc, transaction, call.call_id);
    hangUpTransferred(assoc, transaction, replaced_id);
    return 0;
  }

  const auto& record = transaction.answer;
  // The copy is taken before the new party is written to the record, so this report shows that
  // party under newCall.
  const auto information = record.cloneElement("Information");
  information.replaceChild(describeNewCall(assoc, call));
  if (directionOf(call) == kInbound) writeParty(assoc, record, "newOriginating", call.remote_uri);
  if (directionOf(call) == kOutbound) writeParty(assoc, record, "newDestination", call.remote_uri);

  const auto transferring = transferringParty(assoc, record, event.getChild("replaced_call"));
  replace_uri_and_number(assoc, information, "transferring", transferring);
  replace_uri_and_number(assoc, record, "transferring", transferring);
  progress(assoc, transaction, "Transferred", withStack(information));
  return 1;
}

}  // namespace pal::pjsip
