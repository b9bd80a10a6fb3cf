// The call monitor: the long-running transaction that registers the account, and then hears of every call on it.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// How the monitor treats incoming calls.
struct IncomingCallPolicy {
  Text autoanswer;   ///< Three digits, perhaps followed by a blank and a reason. Absent: no automatic answer.
  Text autofeature;  ///< Goes along with an automatic rejection.
  bool querycallinfo = false;
};

/// A VoIP monitorCalls that has asked to register, and has not been cancelled.
bool isCallMonitor(const Transaction& transaction);

int monitorCalls(Association& assoc, Transaction& transaction, const Element& parameters);
int modifyMonitor(Association& assoc, Transaction& transaction, const Element& parameters);
int stopMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
