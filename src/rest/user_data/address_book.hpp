// The server's address books: the user's, the enterprise's, and those of ACD queues and call centres.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// A `bookType` that names the cloud contact source is served from there.
int getAddressBookEntries(Association& assoc, Transaction& transaction, const Element& parameters);
int addAddressBookEntry(Association& assoc, Transaction& transaction, const Element& parameters);
int modifyAddressBookEntry(Association& assoc, Transaction& transaction, const Element& parameters);
int deleteAddressBookEntry(Association& assoc, Transaction& transaction, const Element& parameters);

/// The kinds of book that the user has chosen to see.
int getAvailableAddressBookNames(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
