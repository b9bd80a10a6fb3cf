// Holding and retrieving calls. These operations report only whether the re-INVITE went through: "Held" and
// "Retrieved" come from the call's own transaction.
#pragma once

#include "pal/host/association.hpp"
#include "voip/calls/call_news.hpp"

namespace pal::pjsip {

int holdCall(Association& assoc, Transaction& transaction, const Element& parameters);
int retrieveCall(Association& assoc, Transaction& transaction, const Element& parameters);
int alternateCall(Association& assoc, Transaction& transaction, const Element& parameters);
int reconnectCall(Association& assoc, Transaction& transaction, const Element& parameters);

/// Appends the flag by which a `reinvite` retrieves, and returns the argument.
Element withUnhold(const Element& call);

/// Retrieves the call that the "call" argument names. Its next event gives the transaction its result.
int retrieveAndAwait(Association& assoc, Transaction& transaction, const Element& call);

/// The status and its text, when the event tells that this side's re-INVITE was refused.
Text refusedReinvite(const Element& event);

/// The result and answer for an event of a call that should be confirmed, and is not.
std::string unexpectedState(const CallNews& news);
Element unexpectedStateAnswer(const CallNews& news);

/// The event's last status, a blank and its text.
std::string lastSipStatus(const CallNews& news);
Element diagnostics(std::string_view sipStatus);

}  // namespace pal::pjsip
