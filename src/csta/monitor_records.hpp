// Which devices are monitored. A device monitor has a record, named by its transaction's ID, which is persisted and so
// may outlive the transaction. The temporary monitor of a call has none.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// Writes the record of a device monitor anew: with the cross-reference id once the server has confirmed it.
void storeMonitor(const Association& assoc, Transaction& monitor, TextView cross_ref_id = std::nullopt);

/// Empties the transaction's own record, and every record with that cross-reference id.
void invalidateMonitor(const Association& assoc, const Transaction& transaction, TextView cross_ref_id = std::nullopt);

/// The record of the device: one whose monitor runs, else one that is left over from an earlier run.
Element findMonitorRecord(const Association& assoc, std::string_view device);

/// The running monitor that a record stands for, or null.
Transaction* monitorOf(const Association& assoc, const Element& record);

/// A device monitor that runs with its record, or a call that holds or awaits a temporary monitor.
bool holdsMonitor(const Association& assoc, Transaction& transaction);

/// The device has a record, or a running temporary monitor.
bool isMonitored(const Association& assoc, TextView reported_device);

}  // namespace pal::sipcsta
