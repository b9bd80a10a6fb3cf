// What in the console's output would give an account away: header lines and members that carry credentials.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pal/host/element.hpp"

namespace pal::console {

enum class Credentials : std::uint8_t { Shown, Hidden };

/// What a credential's value reads as, where it is hidden.
inline constexpr std::string_view kHidden = "[hidden]";

/// Whether a header field or a member of this name carries a credential. Case does not count.
bool isCredentialName(std::string_view name);

/// The header line with its value hidden, when its field carries a credential.
std::string withCredentialHidden(std::string_view header_line);

/// Hides, in place, the text of every member whose name is a credential's, at any depth. Empty texts stay, since
/// they give nothing away and tell that a credential is missing.
void hideCredentials(const Element& json);

}  // namespace pal::console
