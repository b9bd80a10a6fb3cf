// Base64 with the standard alphabet and padding.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/text.hpp"

namespace pal {

std::string encodeBase64(std::string_view bytes);

/// White space is skipped, and the padding may be missing. Nothing for a text that is no Base64.
Text decodeBase64(std::string_view text);

}  // namespace pal
