// The contacts of the cloud source, which the server offers through its open interface.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

inline constexpr std::string_view kCloudContactSource = "MS365";

/// Searches by ids, numbers or names, or lists every contact when none is given. Answers address-book entries.
int getAddressBookEntriesMS365(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
