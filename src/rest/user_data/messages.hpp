// Unified messages: the voice mails, recorded calls and faxes that the server keeps for the user.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int getUmsMessages(Association& assoc, Transaction& transaction, const Element& parameters);
int readUmsMessage(Association& assoc, Transaction& transaction, const Element& parameters);
int markAsReadUmsMessage(Association& assoc, Transaction& transaction, const Element& parameters);
int deleteUmsMessage(Association& assoc, Transaction& transaction, const Element& parameters);
int probereadUmsMessage(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
