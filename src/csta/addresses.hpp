// The forms in which the CSTA server names devices and parties. Unlike the layer, it writes internal numbers bare.
#pragma once

#include <string>
#include <string_view>

#include "main/dialling/uri.hpp"
#include "pal/host/association.hpp"

namespace pal::sipcsta {

// Stand-ins for what nobody has named.
inline constexpr std::string_view kPlaceholderDomain = "anonymous.invalid";
inline constexpr std::string_view kUnknownDevice = "sip:unknown@anonymous.invalid";

/// The domain of a device that names none. Provisioning has no say in it.
std::string accountDomain(const Association& assoc);

/// The URI of a device that is to be controlled or monitored: no separators in a number, and no parameters.
std::string normalizeDeviceURI(const Association& assoc, std::string_view device);

/// What the server is to dial for a destination as the client gave it.
std::string normalizeOutboundURI(const Association& assoc, std::string_view destination);

/// What the server is to dial for a canonical URI.
std::string from_canonical(const Association& assoc, std::string_view uri);

/// A device or number that the server reported, with "+" and the country code when it is public. An absent or empty
/// one has no such form.
Text to_canonical(const Association& assoc, TextView uri);

/// The server's text names the given device, as it stands or in canonical form. An absent device equals nothing.
bool isSameDevice(const Association& assoc, TextView reported, TextView device);

}  // namespace pal::sipcsta
