// The answer to a Digest challenge at the opening of a channel. libcurl gives it for requests, but keeps it to itself.
#pragma once

#include <string_view>

#include "engines/network/route.hpp"

namespace pal::network {

/// The Authorization value for a GET of `target`. Nothing unless the reply holds a challenge with MD5 or SHA-256.
Text answerDigestChallenge(const Reply& reply, const Login& login, std::string_view target,
                           std::string_view client_nonce);

}  // namespace pal::network
