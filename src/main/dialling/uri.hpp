// Taking a SIP or tel URI apart and putting it together again.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/text.hpp"

namespace pal {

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

/// True when both URIs are given and have the same user part.
bool is_equal_dest_number(TextView uri1, TextView uri2);

}  // namespace pal
