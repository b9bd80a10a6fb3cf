// The REST stack: all that the PBX server's REST interface and event stream offer.
#pragma once

#include "main/core/stacks.hpp"

namespace pal::velmor_ostrel {

const StackTable& table();
const RestServices& services();

}  // namespace pal::velmor_ostrel
