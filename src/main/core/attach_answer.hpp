// The pieces of the attach answer that are the same with and without the REST stack.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// The user's address as the main number, or else the user name, forms it. Nothing when the user section's own holds.
Text formedSipUri(const Association& assoc);

/// The answer's `user`, from `mobileNumber` to `fax2`. Absent without a user section.
Element attachAnswerUser(const Association& assoc);

/// Appends what follows `user`, from `domain` to `availableStackFeatures`. A domain section without `handoverNumber`
/// gets one first.
void appendAttachSections(Association& assoc, Transaction& transaction, const Element& answer);

}  // namespace pal
