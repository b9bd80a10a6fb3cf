// What in the console's output would give an account away: header lines, members and query parameters that carry
// credentials.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pal/host/element.hpp"

namespace pal::console {

enum class Credentials : std::uint8_t { Shown, Hidden };

/// What a credential's value reads as, where it is hidden.
inline constexpr std::string_view kHidden = "[hidden]";

/// Whether a header field, a member, an attribute or a query parameter of this name carries a credential. Case does
/// not count. It does when the name, or a part of it between underscores or hyphens, ends with "password",
/// "passphrase", "passwd", "pwd", "pin", "token", "secret", "cookie", "credential", "authorization", "privateKey",
/// "apiKey" or "secretKey", or with one of them and a plural "s", with or without the separators (API_KEY); and for
/// a few names that carry one without saying so. This is the rule for what peers send: what the layer itself makes
/// of a secret, under whatever name, it marks (Element::isSecret).
bool isCredentialName(std::string_view name);

/// The header line with its value hidden, when its field carries a credential.
std::string withCredentialHidden(std::string_view header_line);

/// The request path with the value of each query parameter hidden whose name is a credential's, or one of those that
/// the layer named as secret.
std::string withQueryCredentialsHidden(std::string_view path, std::span<const std::string> secret_names = {});

/// The text with each URL in it ("scheme://...") shown without its userinfo and the values of its credentials'
/// query and fragment parameters, as a request path shows them.
std::string withUrlCredentialsHidden(std::string_view text);

/// Hides, in place, every text under a member whose name is a credential's or that the layer marked as a secret, at
/// any depth, so that a credential's whole value reads as kHidden whatever it holds, and the credentials of a URL in
/// any other text. Empty texts stay, since they give nothing away and tell that a
/// credential is missing.
void hideCredentials(const Element& json);

}  // namespace pal::console
