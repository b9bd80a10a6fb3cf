// Watching the client data, and the logging configuration that the server pushes to an application.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int monitorClientData(Association& assoc, Transaction& transaction, const Element& parameters);

/// Stops every client-data monitor.
int stopClientDataMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::velmor_ostrel
