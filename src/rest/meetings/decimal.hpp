// Exact sums on numbers that a peer gives as text, and that need not fit an integer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pal::velmor_ostrel {

/// `digits` is digits alone. The sum has no leading zeros.
std::string addToDecimal(std::string_view digits, std::uint32_t addend);

}  // namespace pal::velmor_ostrel
