// The VoIP stack: the client's own calls and subscriptions, through the host's SIP user agent.
#pragma once

#include "main/core/stacks.hpp"

namespace pal::pjsip {

const StackTable& table();
const VoipServices& services();

}  // namespace pal::pjsip
