// The association's `csta` section: what the server supports, and the lists of monitors and calls.
#pragma once

#include <string_view>
#include <vector>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// These put the element in place of the one of its name, make what is missing above it, and persist the change.
void storeInSection(const Association& assoc, const Element& child);
void storeInList(const Association& assoc, std::string_view list, const Element& record);
/// The first record of that name in a list of the section, as getChild would find it, but without a search.
Element findInList(const Association& assoc, std::string_view list, std::string_view name);
/// The records of a list whose child of that name has that text, in list order, without a search.
std::vector<Element> findInListBy(const Association& assoc, std::string_view list, std::string_view child,
                                  std::string_view text);

bool featuresKnown(const Association& assoc);
bool supportsSnapshots(const Association& assoc);

}  // namespace pal::sipcsta
