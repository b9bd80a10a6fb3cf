// How a monitor keeps the session alive: it polls, notices a loss, and opens the session again with a growing back-off.
// Its one timer is in turn the start time-out, the poll timer, the watchdog of a poll, and the back-off.
#pragma once

#include <optional>

#include "csta/wake.hpp"
#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// These arm the timer unless their setting turns it off, and give its delay.
std::optional<Duration> armStartTimeout(const Association& assoc, Transaction& transaction);
std::optional<Duration> restartPollTimer(const Association& assoc, Transaction& transaction);

/// For an answer that shows that the monitor works: ends the back-off and every time-out, and awaits the next poll.
std::optional<Wake> noteMonitorAlive(const Association& assoc, Transaction& transaction, const Element& response);

/// Starts the monitor again: in the open session, or in the next one.
int reattachWithMonitor(Association& assoc, Transaction& transaction, const Element& unused);

int MonitorStartTimeout(Association& assoc, Transaction& transaction, const Element& unused);
int pollMonitoredSystemStatus(Association& assoc, Transaction& transaction, const Element& unused);
int pollMonitoredSystemStatusResponse(Association& assoc, Transaction& transaction, const Element& response);

inline constexpr int kPrimaryServer = 1;
inline constexpr int kAlternateServer = 2;

/// Has the transport try the other server first, when there is one. Gives the server that is now first.
int swapAltServers(const Association& assoc);

struct Loss {
  Text status;
  Text timestamp;                ///< The same in every report of one loss.
  bool closed_by_layer = false;  ///< The session is closed already, and everybody concerned is told.
};

Loss lossFromReport(const Element& report);
Loss lossFromCode(const Association& assoc, int code);

/// A device monitor reports the loss and opens the session again. Any other operation fails.
int handleLoss(Association& assoc, Transaction& transaction, const Loss& loss = {});
int TransportDisconnected(Association& assoc, Transaction& transaction, const Element& event);

/// Has the monitors that are in a long back-off try again soon.
void cutBackOffsShort(const Association& assoc);

}  // namespace pal::sipcsta
