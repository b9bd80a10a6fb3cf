// The children that the reports of a call share, whether its own transaction or the call monitor sends them.
#pragma once

#include "main/core/call_reports.hpp"
#include "pal/host/association.hpp"
#include "voip/calls/hold_machine.hpp"

namespace pal::pjsip {

/// The party triple of a URI as the network indicated it. Nothing for an absent one.
void writeParty(const Association& assoc, const Element& report, std::string_view prefix, TextView uri);

/// The triple of one end of the call. For this side <prefix>Uri is the account's URI as it stands.
void writeSide(const Association& assoc, const Element& report, std::string_view prefix, Side side,
               const CallNews& news);

/// The destination of a received call: the address exactly as the caller dialled it, else the account.
void writeDialledParty(const Association& assoc, const Element& report, const CallNews& news);

/// As writeSide for the end that holds or retrieves, with <prefix>Party: "local" or "remote".
void writeActingSide(const Association& assoc, const Element& report, std::string_view prefix, Side side,
                     const CallNews& news);

/// `callID` and `deviceID`, each unless the report has it.
void addCallIdentity(const Element& report, const CallNews& news);

/// `tlsActive`, absent when `source` names no transport.
Element tlsActive(const Element& source);

/// `srtpActive`, absent when the event names no audio protocol.
Element srtpActive(const Element& event);

/// `collaboration` with its `sessionKey`, absent when the call belongs to no collaboration session.
Element collaborationOf(const Element& call);

void appendSharingInstances(const Element& event, const Element& information);

}  // namespace pal::pjsip
