// Comparing the server's list of a device's calls with the call store, to report what happened while events were
// missed.
#pragma once

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// Absent when the server offers no snapshots, and for a temporary monitor.
Element newSnapshotRequest(const Association& assoc, Transaction& monitor);

int SnapshotDeviceResponse(Association& assoc, Transaction& transaction, const Element& response);

}  // namespace pal::sipcsta
