// The presence monitor, which watches buddies through presence, dialog and pickup subscriptions.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int monitorPresence(Association& assoc, Transaction& transaction, const Element& parameters);
int modifyPresenceMonitor(Association& assoc, Transaction& transaction, const Element& parameters);
int refreshPresence(Association& assoc, Transaction& transaction, const Element& parameters);
int stopPresenceMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
