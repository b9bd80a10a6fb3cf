// Taking a SIP or tel URI apart and putting it together again.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/text.hpp"

namespace pal {

/// Stands in for a party that has no number.
inline constexpr std::string_view kAnonymousAddress = "sip:anonymous@anonymous.invalid";

struct UriParts {
  std::string scheme;
  std::string user;
  std::string host;
  std::string params;  ///< Empty, or beginning with ";".

  /// scheme:user@host followed by the parameters.
  std::string joined() const;
};

/// Never fails: a bare number is a user part of the scheme "sip", and "tel" becomes "sip" with ";user=phone".
UriParts split_uri(std::string_view text);

/// What follows the last "@" of a SIP address. Empty without one.
std::string_view domainOf(std::string_view address);

/// Puts the code that selects an outgoing identity in front of the number, unless that is a feature code.
std::string insertOstrelOutgoingIdentity(std::string_view destination, TextView identity);

/// True when both URIs are given and have the same user part.
bool is_equal_dest_number(TextView uri1, TextView uri2);

}  // namespace pal
