// The transaction fields that one stack writes and another, or the core, reads.
#pragma once

#include <string>
#include <vector>

#include "pal/host/transaction.hpp"

namespace pal {

/// On an attach: the client brought provisioning and already works with it.
struct EarlyUse {
  bool readyForEarlyUse = false;
};

/// On a transferCall or deflectCall of either SIP stack: where the call may ring next, for the pickup matching.
struct PickupHandover {
  Text pickup_uri;                       ///< Canonical.
  std::vector<std::string> pickup_uris;  ///< Canonical.
  Text transfer_uri;                     ///< In the SIP dial form.
};

/// On a CSTA transaction whose device monitor has started: the monitor's cross-reference id.
struct CstaMonitorId {
  Text monitorid;
};

/// On a transaction that asks RestServices::getDeviceById: takes the answer over in place of a result.
struct DeviceLookup {
  Handler on_plainpwd = nullptr;
};

/// On a VoIP call monitor: the call that the server's information is about.
struct CallInfoQuery {
  Text callinfo_callid;
};

/// On a migration into a conference: the server is replacing the calls that the kept parameters name.
struct CallMigration {
  bool clearMigratedLocalLegs = false;
};

}  // namespace pal
