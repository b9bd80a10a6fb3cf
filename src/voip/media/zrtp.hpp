// ZRTP: the account's settings and cache records in security/zrtp, and a call's short authentication string.
// The members of a cache record are secrets, so the log names them and never shows a value.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int enableZRTP(Association& assoc, Transaction& transaction, const Element& parameters);
int disableZRTP(Association& assoc, Transaction& transaction, const Element& parameters);
int confirmZRTP(Association& assoc, Transaction& transaction, const Element& parameters);

int zrtpCheckSASEvent(Association& assoc, Transaction& transaction, const Element& event);
int zrtpPersistentData(Association& assoc, Transaction& transaction, const Element& data);

}  // namespace pal::pjsip
