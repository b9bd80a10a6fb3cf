// Which stacks an association can use, and which of them serves a request.
#pragma once

#include <span>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal {

inline constexpr std::string_view kNoServerAddresses = "No server addresses";
inline constexpr std::string_view kNoUsableStack = "No usable stack available";

/// Rebuilds the `availableStacks` section from the server addresses.
void stackdetect(Association& assoc);

/// Runs `method` on the stack that the parameters name, else on the first usable one of `preference`, or refuses.
int stackselect(Association& assoc, Transaction& transaction, std::span<const std::string_view> preference,
                std::string_view method, const Element& parameters);

/// Gives `list` one child for each available stack that has features, and returns how many those are.
int listFeatures(Association& assoc, Transaction& transaction, const Element& list);

}  // namespace pal
