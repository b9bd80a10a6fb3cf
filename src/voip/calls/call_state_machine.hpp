// The state machine of every call that a transaction follows. It turns the user agent's call events into progress
// reports and the one result: "SUCCESS" once the call is established, "FAILED" when it is cleared first.
//
// An operation installs an entry handler as `on_event`, which writes the parties that it knows into the call's record
// (the transaction's `answer`) and calls CallEvent. After the result the machine needs no entry handler any more.
#pragma once

#include "pal/host/association.hpp"
#include "voip/calls/call_news.hpp"

namespace pal::pjsip {

/// For the entry handlers: whether the event is of the transaction's call, which has a record. An event of a call that
/// replaces it is reported as such, and gives false.
bool takesCallEvent(Association& assoc, Transaction& transaction, const CallNews& news);

/// Takes an event that takesCallEvent has passed. `answering` is the answering party as the network indicated it.
int CallEvent(Association& assoc, Transaction& transaction, const CallNews& news, TextView answering);

/// The host's entry for CallStateEvent, CallMediaStateEvent and DelayWarningEvent: runs `on_event`.
int forwardCallEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
