// The key-value data that the server keeps for the user's client applications.
#pragma once

#include <string>
#include <vector>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Keys without an application prefix, such as "phone.", are dropped.
int storeClientData(Association& assoc, Transaction& transaction, const Element& parameters);
int queryClientData(Association& assoc, Transaction& transaction, const Element& parameters);
int deleteClientData(Association& assoc, Transaction& transaction, const Element& parameters);

/// The texts of a client's list of keys or applications, without those of fewer than two characters.
std::vector<std::string> usableNames(const Element& list);

Element newKvPair(std::string_view key, std::string_view value);

}  // namespace pal::velmor_ostrel
