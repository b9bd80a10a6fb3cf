// Starting and stopping the watch on one running conference, for a user or for a guest.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int monitorConference(Association& assoc, Transaction& transaction, const Element& parameters);
int stopConferenceMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
