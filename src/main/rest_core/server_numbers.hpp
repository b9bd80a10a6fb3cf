// The forms in which the server's REST interface writes and expects numbers.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

struct SlashedCodes {
  Text countryCode;
  Text areaCode;
};

/// The codes in a number written like "49/30/555". Each is digits alone, with a "/" behind it.
SlashedCodes slashedCodesOf(std::string_view number);

/// Converts a number that the server reported, whose public form lacks the "+". No number gives "".
std::string to_canonical(const Association& assoc, TextView uri);

/// The server's form of a canonical URI: user@domain, without scheme, parameters or internal prefix.
std::string from_canonical(const Association& assoc, TextView uri);

/// The server's form of whatever a client gives as a destination. An absent or empty one comes back as it is.
Text normalizeOutboundURI(const Association& assoc, TextView destination);
Text normalizeFeatureDestUri(const Association& assoc, TextView destination);

/// The pattern that matches every caller whose number begins like `origin`, in any domain.
Text normalizeCFSOriginUri(TextView origin);

}  // namespace pal::velmor_ostrel
