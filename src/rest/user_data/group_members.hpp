// Working out the members that a contact group has after a client's changes.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// The JSON array "entries" that results from the `contact`, `insert` and `delete` children of `changes`, in order.
/// The old members are carried over only for an `insert` or a `delete`. Absent when a child is incomplete.
Element changedMembers(const Association& assoc, std::span<const Element> old_entries, const Element& changes);

}  // namespace pal::velmor_ostrel
