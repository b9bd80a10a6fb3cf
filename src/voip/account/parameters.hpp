// The "account" element from which the user agent makes the SIP account.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Empty when none is known.
std::string accountDomain(const Association& assoc);

/// Built afresh from the association, which gets its server defaults first. Absent when no domain is known.
Element newAccountParameter(Association& assoc);

}  // namespace pal::pjsip
