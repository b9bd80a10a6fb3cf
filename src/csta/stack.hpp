// The CSTA stack: third-party control of the user's desk phone.
#pragma once

#include "main/core/stacks.hpp"

namespace pal::sipcsta {

const StackTable& table();

}  // namespace pal::sipcsta
