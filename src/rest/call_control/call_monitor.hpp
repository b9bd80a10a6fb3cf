// Watching the user's calls through the server's event stream.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// On a transaction that follows a transfer: takes every transfer-result event that has `dialogId` and `response`.
struct TransferWatch {
  Handler on_transfer_event = nullptr;
};

int monitorCalls(Association& assoc, Transaction& transaction, const Element& parameters);

/// Stops every REST call monitor.
int stopMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

/// The oldest running REST call monitor, or null.
const Transaction* findCallMonitor(const Association& assoc);

/// Appends a copy of every child of the event but `name`.
void copyCallEventContent(const Element& target, const Element& event);

/// The server tells of no connection after an unattended transfer: that one is done once the destination rings.
bool endsUnattendedTransfer(const Element& event);

}  // namespace pal::velmor_ostrel
