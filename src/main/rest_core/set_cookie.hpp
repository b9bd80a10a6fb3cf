// Storing the cookies that the server sets.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The host's entry. Each child `cookie` holds the value of one Set-Cookie header.
int on_set_cookie(Association& assoc, Transaction& transaction, const Element& cookies);

/// `attributes` is what follows the first ";". A cookie for a path outside the REST interface is dropped.
void storeHttpCookie(Association& assoc, std::string_view name, std::string_view value, TextView attributes = {});

}  // namespace pal::velmor_ostrel
