// The STUN and TURN servers that provisioning names.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// Appends the account's children `iceurl`, `iceurl2`, ..., `turnuser` and `turnpwd`.
void appendIceServers(const Association& assoc, const Element& account);

/// The text of a STUN or TURN key of provisioning. The variant without STUN and TURN reads it under its other name.
Text iceSetting(const Association& assoc, std::string_view key);

}  // namespace pal::pjsip
