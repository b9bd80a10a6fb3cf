// Which URIs are subscribed for a buddy. Some user parts name a list that the server keeps, and not a person.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pal/host/association.hpp"

namespace pal::pjsip {

struct BuddyUris {
  Text presence;
  Text dialog;
  Text pickup;  ///< Names the pickup feature in place of its code while that is not known.
};

/// The dial forms of the children of that name that have a text.
std::vector<std::string> readBuddies(const Association& assoc, const Element& parameters, std::string_view name);

BuddyUris subscriptionUris(const Association& assoc, std::string_view buddy);

}  // namespace pal::pjsip
