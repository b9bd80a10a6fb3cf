/*
 * Turns a call event of a monitored account into a progress report. MonitorCallEvent writes the
 * two ends of the call, and describeState picks a name and cause from the event alone. advanceCall
 * then compares the event with the state stored for that call, and for a confirmed call its hold
 * step decides the final name. The states live in the transaction's fields, so each monitor
 * follows its calls independently.
 */
#include "voip/account/monitored_calls.hpp"

#include <map>

#include "voip/account/registration.hpp"
#include "voip/calls/call_report.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/report.hpp"

namespace pal::pjsip {
namespace {

struct MonitoredCalls {
  std::map<std::string, CallState, std::less<>> calls;  // By call id, until the call is disconnected.
};

// What the call's state makes of a report.
struct Headline {
  std::string_view progress;
  TextView cause = "normal";
};

struct Transition {
  CallState previous;
  std::optional<HoldStep> hold;  // For a confirmed call.
};

// Stores the new state and returns the one before it, which is None for a call seen for the first
// time.
Transition advanceCall(MonitoredCalls& monitored, const CallNews& news) {
  const auto known = monitored.calls.try_emplace(std::string(*news.call_id), CallState::None).first;
  const auto previous = std::exchange(known->second, news.state);
  // The erase leaves `known` invalid. The return below, taken for each state but Confirmed, keeps
  // it from being used again.
  if (news.state == CallState::Disconnected) monitored.calls.erase(known);
  if (news.state != CallState::Confirmed) return {.previous = previous, .hold = std::nullopt};

  const auto hold = hold_retrieve_fsm(previous, viewOf(news.event, "media_status"), viewOf(news.event, "held"));
  // Replaces the plain Confirmed stored above, so the next confirmed event is compared with the
  // hold state and not taken for a first answer.
  known->second = hold.state;
  return {.previous = previous, .hold = hold};
}

bool isOutgoing(const CallNews& news) { return equalsIgnoreCase(news.role, kUac); }

// On an outgoing call the account is the originating side. On an incoming one the remote side is,
// and the destination is the party that was dialled.
void writeEnds(const Association& assoc, const Element& information, const CallNews& news) {
  if (isOutgoing(news)) {
    writeSide(assoc, information, "originating", Side::Local, news);
    writeSide(assoc, information, "destination", Side::Remote, news);
  } else {
    writeSide(assoc, information, "originating", Side::Remote, news);
    writeDialledParty(assoc, information, news);
  }
}

// The called party is the remote end of an outgoing call and the account itself on an incoming
// one.
void writeCalledParty(const Association& assoc, const Element& information, std::string_view prefix,
                      const CallNews& news) {
  writeParty(assoc, information, prefix, isOutgoing(news) ? news.remote_uri : news.acc_uri);
}

// An INVITE is refused by the side that received it, unless the caller cancelled (487). Any other request releases
// on behalf of its sender.
std::optional<Side> releasingSide(const CallNews& news) {
  const CurrentTransaction current(news.event);
  // An incoming call refused with 486 was released by the local side. With 487 the INVITE is
  // passed over and the role decides: on an incoming call the account is the server side, so the
  // remote caller released it. A BYE sent from here likewise gives the local side.
  if (current.method == "INVITE" && news.status >= 300 && news.status != 487) {
    return isOutgoing(news) ? Side::Remote : Side::Local;
  }
  if (current.role == kUac) return Side::Local;
  return current.role == kUas ? std::optional(Side::Remote) : std::nullopt;
}

// Writes the party that the state brings along.
Headline describeState(const Association& assoc, const Element& information, const CallNews& news) {
  switch (news.state) {
    case CallState::Confirmed: writeCalledParty(assoc, information, "answering", news); return {"Established"};
    case CallState::Disconnected:
      if (const auto side = releasingSide(news)) writeSide(assoc, information, "releasing", *side, news);
      return {"ConnectionCleared", news.clearingCause()};
    case CallState::Calling:
      // A ringing answer can come while the state is still Calling. It is then reported like
      // Early, as Delivered with the alerting party.
      if (news.status == 180) break;
      if (news.status == 181) return {"Diverted", news.reason};
      return news.isNamed("DelayWarningEvent") ? Headline{"DelayWarning", news.reason} : Headline{"Originated"};
    case CallState::Early:
    case CallState::Connecting: break;
    // A state not handled above is reported under the event's own name, with the normal cause and
    // no further party.
    default: assoc.debug("unhandled MonitorCall state: ", viewOf(news.event, "state")); return {news.event.getName()};
  }
  writeCalledParty(assoc, information, "alerting", news);
  return {"Delivered"};
}

void writeCause(const Element& information, const CallNews& news, TextView cause) {
  if (const auto callID = news.replacedCallId()) {
    information.appendChild(
        newElement("replaces", {newElement("callID", *callID), newElement("deviceID", *news.acc_uri)}));
  }
  // A referral or replacement outweighs the cause that the state gave, even the clearing cause of
  // a disconnected call.
  information.appendText("cause", news.event.hasAnyChild({"referred_by", "replaced_call"}) ? "transfer" : cause);
}

bool namesDirection(std::string_view progress_name) {
  return progress_name == "Originated" || progress_name == "Delivered" || progress_name == "Established";
}

}  // namespace

int MonitorCallEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const CallNews news(event);
  if (isOtherAccount(assoc, transaction, event) || !news.isComplete()) return 0;

  auto information = newInformation();
  addCallIdentity(information, news);
  writeEnds(assoc, information, news);
  const auto headline = describeState(assoc, information, news);
  writeCause(information, news, headline.cause);

  // Comes after describeState, which needs no stored state, and before the name is settled, which
  // does for a confirmed call.
  const auto [previous, hold] = advanceCall(transaction.fields<MonitoredCalls>(), news);
  const auto name = hold ? progressName(hold->change) : headline.progress;
  if (hold && hold->change == HoldChange::Held) writeActingSide(assoc, information, "holding", hold->side, news);
  // Tested against the final name, so reports of a hold carry no direction.
  if (namesDirection(name)) information.appendText("callDirection", isOutgoing(news) ? kOutbound : kInbound);
  information.appendChild(tlsActive(event));
  information.appendChild(srtpActive(event));
  appendRelatedTransactions(assoc, transaction, event, information);
  appendSharingInstances(event, information);
  withStack(information);

  // A call that is on hold from its start is still reported as established first.
  if (name != headline.progress && isSettingUp(previous)) progress(assoc, transaction, headline.progress, information);
  return progress(assoc, transaction, name, std::move(information));
}

}  // namespace pal::pjsip
