// The one door through which the VoIP stack speaks to the SIP user agent.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal::pjsip {

inline constexpr int kNoSuchCall = -2;
inline constexpr int kInvalidArgument = -22;
inline constexpr int kMoreInstances = 16;  ///< Of `hangup` and an unregistration: other instances remain.

/// Runs a primitive and returns its code. An argument with a line break in the value of a SIP header is not handed
/// over: it is refused (pal/host/refusal.hpp). Test an optional primitive with Engines::offers first.
int perform(Association& assoc, Transaction& transaction, SipPrimitive primitive, const Element& argument = {});

/// Listen before acting, with the argument of the coming action.
void listen(Association& assoc, Transaction& transaction, const Element& argument);
void stoplisten(Association& assoc, Transaction& transaction);

/// The cancel handler of a transaction that has nothing to undo but its listening.
int stopListeningOnCancel(Association& assoc, Transaction& transaction, const Element& element);

/// Tells the user agent what is about to happen to a call, if it wants to know.
void intend(Association& assoc, Transaction& transaction, std::string_view call_id, std::string_view intent);

/// The result text for a code that a request of the transaction gave: "SUCCESS" for 0 or more, and for the layer's
/// own refusal what was refused.
std::string errmsg(const Association& assoc, const Transaction& transaction, int code);
/// The user agent's own text for a code.
std::string errmsg(const Association& assoc, int code);

}  // namespace pal::pjsip
