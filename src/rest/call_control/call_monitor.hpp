// Watching the user's calls through the server's event stream.
#pragma once

#include <cstdint>

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// On a transaction that follows a transfer: takes the transfer-result events that have `dialogId` and `response`,
/// and name one of its dialogs as `dialogId` or `secondDialog`.
struct TransferWatch {
  Handler on_transfer_event = nullptr;
  std::uint64_t begun = 0;  ///< When it began to follow them, which the monitor's record of its dialogs names too.
  Text dialog;
  Text second_dialog;

  bool follows(TextView named) const { return sameText(named, dialog) || sameText(named, second_dialog); }
};

/// From now on the transfer-result events that name one of the dialogs go to `handler` on the transaction; those that
/// follow the same dialog hear its events in the order in which they began to follow it. An absent dialog names none.
void followTransfer(Association& assoc, Transaction& transaction, Handler handler, TextView dialog,
                    TextView second_dialog);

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
