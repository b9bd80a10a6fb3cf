// The shapes that the VoIP stack's results and reports share.
#pragma once

#include <initializer_list>

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Appends `stack` "VOIP", and returns the element.
Element withStack(const Element& element);

/// The children that are present, followed by `stack` "VOIP".
Element voipAnswer(std::initializer_list<Element> children = {});
Element voipInformation(std::initializer_list<Element> children = {});

/// Sets `reported` and gives the result. Returns 0.
int finish(Association& assoc, Transaction& transaction, const ResultCode& code, const Element& answer = {});

/// As finish, with the errmsg text of a code of the user agent.
int finishWithError(Association& assoc, Transaction& transaction, int code, const Element& answer = {});

/// As finish: 0 for a code that accepts, the errmsg text for a negative one.
int finishWithOutcome(Association& assoc, Transaction& transaction, int code, const Element& answer = {});

/// Keeps a transaction that is done listed for a while. Whatever step its timer had is dropped.
void linger(Transaction& transaction, Duration duration);

inline constexpr std::string_view kInactiveSip = "INACTIVE_SIP";
inline constexpr std::string_view kStackInactive = "stack inactive";
inline constexpr std::string_view kNotImplemented = "Function not implemented [ENOSYS]";

}  // namespace pal::pjsip
