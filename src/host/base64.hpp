// Base64 with the standard alphabet and padding.
#pragma once

#include <string>
#include <string_view>

namespace pal {

std::string encodeBase64(std::string_view bytes);

}  // namespace pal
