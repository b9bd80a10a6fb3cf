// The server's release, and what follows from it about the server's abilities.
#pragma once

#include "main/core/ports.hpp"

namespace pal::velmor_ostrel {

/// From the server information, else from provisioning. All 0 when neither holds at least two numbers.
ServerVersion ostrel_version(const Association& assoc);

bool hasCallCenter(const Association& assoc);

/// Gives `list` one child for each feature that the server has.
void listRestFeatures(const Association& assoc, const Element& list);
bool hasRestFeature(const Association& assoc, std::string_view name);

/// Whether the address book of that build can be asked for changes only.
bool checkaddressbookFilter(const Association& assoc, std::string_view build_version);

}  // namespace pal::velmor_ostrel
