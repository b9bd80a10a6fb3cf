/*
 * Reports incoming calls, replaced calls and the server's call information as progress of the
 * transactions concerned. IncomingCallEvent serves running monitors only; it applies the automatic
 * answer first, because the report's name and content depend on what that did. ReplacedCallEvent
 * goes by the transaction's role: a monitor reports the replacement, a recording gets the event
 * through its own handler, and a transaction that holds the replaced call either takes over the
 * new one or reports it. The latest call with collaboration data is kept on the association, where
 * getIncomingCollabCallSessionKey finds it.
 */
#include "voip/account/incoming_call.hpp"

#include <algorithm>
#include <array>

#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"
#include "main/dialling/party.hpp"
#include "voip/account/call_history.hpp"
#include "voip/account/call_monitor.hpp"
#include "voip/account/registration.hpp"
#include "voip/calls/call_report.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/calls/replaced_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr std::string_view kLatestIncomingCollabCall = "latestIncomingCollabCall";

// Follows from the status sent: 200 to 299 is Accepted, 300 and above is Rejected. Without a
// policy, or with a status such as 180, the call stays Offered.
enum class Reception : std::uint8_t { Offered, Accepted, Rejected };

// The user agent's code is of no use here: the call's own events tell what became of it.
Reception answerAutomatically(Association& assoc, Transaction& monitor, TextView call_id) {
  const auto& policy = monitor.fields<IncomingCallPolicy>();
  if (!policy.autoanswer) return Reception::Offered;
  assoc.info("autoanswer: ", policy.autoanswer);

  const std::string_view text = *policy.autoanswer;
  // "486 Busy Here" splits into the code "486" and the reason "Busy Here"; a bare "486" has no
  // reason. Cutting at 3 needs at least three characters, which setAutoAnswer ensures for each
  // text that it stores.
  const auto code = text.substr(0, 3);
  const auto call = callArgument(call_id, code, text.substr(3).starts_with(' ') ? text.substr(4) : TextView());
  auto reception = Reception::Offered;
  if (const auto status = parseNumber(code); status > 299) {
    assoc.info("autoanswer: rejecting ", call_id);
    // The feature goes along with a rejection only, not with an accepted or ringing call.
    call.appendText("X-Feature", policy.autofeature);
    reception = Reception::Rejected;
  } else if (status >= 200) {
    assoc.info("autoanswer: accepting ", call_id);
    reception = Reception::Accepted;
  }
  call.appendChild(assoc.getChild("identification", "sharingInstance"));
  perform(assoc, monitor, SipPrimitive::answer_call, call);
  return reception;
}

void writeCaller(const Association& assoc, const Element& information, const CallNews& call) {
  writeSide(assoc, information, "originating", Side::Remote, call);
  information.appendText("originatingDisplayName", viewOf(call.event, "remote_display_name"));
}

Element describeIncomingCall(const Association& assoc, const CallNews& news, Reception reception) {
  const auto& event = news.event;
  auto information = newInformation();
  addCallIdentity(information, news);
  writeDialledParty(assoc, information, news);
  writeCaller(assoc, information, news);
  if (const auto local_uri = viewOf(event, "local_uri")) {
    replace_uri_and_number(assoc, information, "local", local_uri);
    information.appendText("localUriHint", "localUri is obsolete ... use destinationUri instead");
  }
  // Tells the client that the call has been accepted for it already, since such a call is still
  // reported as IncomingCall.
  if (reception == Reception::Accepted) information.appendText("autoAnswer", "done");
  information.appendText("cause", "normal");
  information.appendText("callDirection", kInbound);
  information.appendChild(tlsActive(event));
  information.appendChild(event.getChild("callinfo"));
  information.appendChild(callHistory(assoc, event));
  if (const auto streams = viewOf(event, "rem_sdp_vid_cnt"); streams != "0") {
    information.appendText("videoRemote", streams);
  }
  information.appendChild(collaborationOf(event));
  return information;
}

void storeIncomingCollabCall(const Association& assoc, TextView call_id, const Element& information) {
  assoc.debug("storeIncomingCollabCall: callid: ", call_id);
  // There is one place for this on the association, so each new collaboration call displaces the
  // one before.
  assoc.replaceChild(information.cloneElement(kLatestIncomingCollabCall));
}

// The search does not stop at the first match: if several transactions follow the call, the last
// one listed is taken.
const Transaction* lastFollower(const Association& assoc, TextView call_id) {
  const Transaction* follower = nullptr;
  for (const auto* transaction : assoc.listTransactionsOfCall(call_id.value_or(""), {})) {
    if (followsCall(*transaction, call_id)) follower = transaction;
  }
  if (follower != nullptr) assoc.debug("replaced transaction ", follower->ID);
  return follower;
}

// `record` is that of the replaced call, and `follower` the other transaction that keeps it. Either may be missing.
int reportReplacement(Association& assoc, Transaction& transaction, const Element& event, const Element& record,
                      const Transaction* follower) {
  const CallNews call(event.getChild("new_call"));
  const auto information = newInformation();
  addCallIdentity(information, call);
  writeParty(assoc, information, "destination", call.acc_uri);
  writeCaller(assoc, information, call);
  information.appendText("autoAnswer", "done");
  information.appendText("cause", "transfer");
  information.appendText("callDirection", kInbound);
  if (!information.appendChild(record.cloneElement("replaces"))) {
    const auto replaced = event.getChild("replaced_call");
    const auto replaces = information.appendChild(newElement("replaces"));
    replaces.appendText("callID", viewOf(replaced, "call_id"));
    // If the event does not name the replaced call's account, the account of the new call is used.
    replaces.appendText("deviceID", firstPresent(viewOf(replaced, "acc_uri"), call.acc_uri));
  }
  information.appendChild(tlsActive(event));
  if (follower != nullptr) information.appendChild(relatedTransaction(*follower));
  appendSharingInstances(event, information);
  return progress(assoc, transaction, "Delivered", withStack(information));
}

// Says in the log why a transaction has no part in a replacement.
bool holdsReplacedCall(const Association& assoc, const Transaction& transaction, TextView replaced_id) {
  if (followsCall(transaction, replaced_id)) return true;
  if (!transaction.answer) {
    assoc.debug("ReplacedCallEvent: no stored answer yet");
  } else if (const auto callID = viewOf(transaction.answer, "callID")) {
    assoc.debug("ReplacedCallEvent: callId mismatch ", callID, " ", replaced_id);
  } else {
    assoc.debug("ReplacedCallEvent: no stored callid yet");
  }
  return false;
}

// Only monitors that have started to register and are not cancelled count. One of them is enough,
// as a monitor reports the replacement itself.
bool isLeftToMonitor(const Association& assoc) {
  constexpr std::array kMonitorMethods = {std::string_view("monitorCalls")};
  const auto transactions = assoc.listTransactionsOfMethods(kMonitorMethods);
  const auto monitor = std::ranges::find_if(transactions, [](const auto* other) { return isCallMonitor(*other); });
  if (monitor == transactions.end()) return false;
  assoc.debug("replace handled by monitor ", (*monitor)->ID);
  return true;
}

}  // namespace

int IncomingCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  // Events of other accounts and incomplete ones are dropped before anything is answered, so no
  // automatic answer goes out for them.
  if (isOtherAccount(assoc, transaction, event) || !isCallMonitor(transaction) || !news.isComplete()) return 0;

  const auto reception = answerAutomatically(assoc, transaction, news.call_id);
  const auto information = describeIncomingCall(assoc, news, reception);
  // Stored before the sharing instances are appended, so the copy holds only the description of
  // the call.
  if (information.hasChild("collaboration")) storeIncomingCollabCall(assoc, news.call_id, information);
  appendSharingInstances(event, information);
  // A call that was rejected automatically is reported as Delivered, so that it is not announced
  // as one that the client can still take.
  progress(assoc, transaction, reception == Reception::Rejected ? "Delivered" : "IncomingCall", withStack(information));

  const auto* rest = stacks(assoc).rest;
  // The report above does not wait for this query; CallInfoEvent delivers the server's answer as
  // progress of its own.
  if (rest != nullptr && transaction.fields<IncomingCallPolicy>().querycallinfo) {
    rest->queryCallInfo3rdPartyRest(assoc, transaction, news.call_id);
  }
  return 0;
}

int ReplacedCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto replaced_id = viewOf(event.getChild("replaced_call"), "call_id");
  if (isOtherAccount(assoc, transaction, event)) return 0;
  if (!replaced_id || !CallNews(event.getChild("new_call")).isComplete()) return 0;

  if (isCallMonitor(transaction)) {
    // The monitor may keep no record of the replaced call, so the stored answer of the transaction
    // that follows it is used. Without a follower the record is absent, and reportReplacement
    // falls back on the event.
    const auto* follower = lastFollower(assoc, replaced_id);
    return reportReplacement(assoc, transaction, event, follower != nullptr ? follower->answer : Element(), follower);
  }
  // Comes before the test for the replaced call, so a recording gets the event whichever call was
  // replaced.
  if (transaction.method == kRecordingMethod) return runSlot(transaction.on_event, assoc, transaction, event);
  if (!holdsReplacedCall(assoc, transaction, replaced_id)) return 0;
  // A transaction with an event handler still follows its call and moves on to the new one. One
  // without a handler can only report the change, and leaves even that to a running monitor, so
  // that the client is not told twice.
  if (transaction.on_event != nullptr) return handleReplacedCall(assoc, transaction, event);
  return isLeftToMonitor(assoc) ? 0 : reportReplacement(assoc, transaction, event, transaction.answer, nullptr);
}

int CallInfoEvent(Association& assoc, Transaction& transaction, const Element& answer) {
  const auto information = newInformation();
  // The call id is taken from the stored query, and only the two texts from the server's answer.
  information.appendText("callid", transaction.fields<CallInfoQuery>().callinfo_callid);
  information.appendCopies(answer.getChild("result"), {"text1", "text2"});
  return progress(assoc, transaction, "CallInfo3rdParty", withStack(information));
}

// Once a later collaboration call has taken the place, the id of the earlier one no longer matches
// and its key is absent.
Text getIncomingCollabCallSessionKey(const Association& assoc, TextView call_id) {
  const auto latest = assoc.getChild(kLatestIncomingCollabCall);
  return sameText(viewOf(latest, "callID"), call_id) ? latest.getChildText("collaboration", "sessionKey") : Text();
}

}  // namespace pal::pjsip
