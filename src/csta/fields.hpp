// What the units of the CSTA stack keep on a transaction, and the kinds of transaction that they tell apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// A call that needs a temporary monitor passes through the monitor's states before its own.
enum class State : std::uint8_t {
  None,
  MonitorStartRequested,
  MonitorActive,
  MonitorLost,
  CallStarted,
  Originated,
  Early,
  Confirmed,
  Disconnected,
  LocalHold,
  RemoteHold,
  TwoWayHold,
  Active,  ///< A hold has ended.
};

std::string_view nameOf(State state);

/// On a device monitor, and on a call that has a temporary one.
struct Monitor {
  Text monitor_uri;  ///< Of a device monitor only.
  int retries = 0;   ///< Re-attach attempts since the server last showed that the monitor works.
  bool poll_timer_active = false;
  bool server_given_up = false;  ///< Another monitor's time-out has swapped the servers during this attempt.
  Text last_disc_time;
  Text pending_monitor_stop;  ///< The cross-reference id from before the restart.
};

/// On a transaction that follows one call.
struct Call {
  Element call_parameters;  ///< For running the operation again.
  Text temporary_monitor_uri;
  ResultCode result;            ///< What the event that settles the call will give.
  bool cancel_pending = false;  ///< A cancellation waits for the ids of the call or of its monitor.
  bool answerCall_pending = false;
  std::string last_event;
  Text last_event_monid;
};

State& stateOf(Transaction& transaction);
Text& monitorIdOf(Transaction& transaction);

/// The stack has marked the transaction as its own, and it has a state.
bool hasCstaState(Transaction& transaction);

/// As hasCstaState, with an error in the log when the handler of that name has to pass the transaction over.
bool checkCstaMonitor(const Association& assoc, Transaction& transaction, std::string_view handler);

bool isDeviceMonitor(const Transaction& transaction);
bool isRunningDeviceMonitor(Transaction& transaction);
bool isCancelledMonitor(Transaction& transaction);

/// makeCall or consultationCall: the operations that start a temporary monitor when their device has none.
bool placesCall(const Transaction& transaction);

/// One of the operations that go on to report the events of their call.
bool followsCall(const Transaction& transaction);

/// The transaction's answer was built beforehand and still has an empty call id, which no event matches.
bool awaitsCallId(const Transaction& transaction);

}  // namespace pal::sipcsta
