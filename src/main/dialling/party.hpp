// The party triple: the children <prefix>Uri, <prefix>Number and <prefix>National that describe one party of a report.
// Both writers take a URI that is canonical already, and write nothing for an absent or empty one.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// Replaces each of the three that can be derived. An older Number or National otherwise stays.
void replace_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView uri);

/// Writes only those of the three that are absent or empty.
void add_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView uri);

}  // namespace pal
