// The end of a call, however the stack learns of it: by the call's own event, by the peer's end, by a snapshot that no
// longer lists it, by a clearing that the server answered without an event, by a transfer away, by a pickup or
// diversion elsewhere, by the end for good of the session that it was followed in. Each of these roads ends here, and
// only here are the others told and the call forgotten.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

struct CallEnd {
  std::string_view cause;
  /// The monitor that has reported the end itself. Without one, each monitor of the call's device reports it.
  const Transaction* reported_by = nullptr;
  /// The transactions that listen hear the server's own event of the end, and are not told a second time.
  bool heard_by_listeners = false;
  /// The operation that ended the call, named in the cleared event; empty for the follower's own method.
  std::string_view method;
  /// The stack's own indication of a clearing that the server has answered: the monitors report only the server's
  /// event of it.
  bool ahead_of_server = false;
  /// The session has ended for good, with no monitor left to tell: each follower hears of it as the loss that it is,
  /// once for the close.
  bool session_lost = false;
};

/// Tells the monitors, every transaction that follows the call or waits on it, and forgets the call.
void endCall(Association& assoc, TextView call_id, const CallEnd& end);

}  // namespace pal::sipcsta
