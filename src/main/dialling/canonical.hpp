// The canonical URI, the one number form inside the layer. Its user part is "+" and a public number, "-" and an
// internal number, a number behind an outgoing-identity code ("##12*"), or a name.
#pragma once

#include <string>

#include "pal/host/association.hpp"

namespace pal {

/// Converts whatever a user typed or a client passed as a destination. No text, or an empty one, gives "".
std::string to_canonical(const Association& assoc, TextView text);

/// The URI without the internal prefix.
std::string from_canonical(const Association& assoc, TextView uri);

/// The user part without the internal prefix, when it is a number.
Text number_from_canonical(const Association& assoc, TextView uri);

/// How a public number is dialled from the own country.
Text national_from_canonical(const Association& assoc, TextView uri);

/// The three forms above, from one reading of the URI.
struct PartyForms {
  std::string uri;
  Text number;
  Text national;
};
PartyForms party_forms(const Association& assoc, std::string_view uri);

/// An E.164 number with its "+", whether or not it came with one.
inline std::string withPlus(std::string_view number) { return concat(number.starts_with('+') ? "" : "+", number); }

/// The two-letter country of a North American number or area code.
TextView country_by_american_area_code(std::string_view number);

}  // namespace pal
