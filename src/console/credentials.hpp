// What in the console's output would give an account away: header lines, members and query parameters that carry
// credentials.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pal/host/element.hpp"

namespace pal::console {

enum class Credentials : std::uint8_t { Shown, Hidden };

/// What a credential's value reads as, where it is hidden.
inline constexpr std::string_view kHidden = "[hidden]";

/// Whether a header field, a member, an attribute or a query parameter of this name carries a credential. Case does
/// not count. It does when the name, or a part of it between underscores or hyphens, ends with "password",
/// "passphrase", "pwd", "pin", "token", "secret", "cookie", "credential" or "authorization", or with one of them and a
/// plural "s"; and for a few names that carry one without saying so.
bool isCredentialName(std::string_view name);

/// The header line with its value hidden, when its field carries a credential.
std::string withCredentialHidden(std::string_view header_line);

/// The request path with the value of each query parameter hidden whose name is a credential's.
std::string withQueryCredentialsHidden(std::string_view path);

/// Hides, in place, every text under a member whose name is a credential's, at any depth, so that a credential's
/// whole value reads as kHidden whatever it holds. Empty texts stay, since they give nothing away and tell that a
/// credential is missing.
void hideCredentials(const Element& json);

}  // namespace pal::console
