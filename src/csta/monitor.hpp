// Starting and stopping monitors: the device monitor of monitorCalls, and the temporary one of a call.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

int monitorCalls(Association& assoc, Transaction& transaction, const Element& parameters);
int stopMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

int MonitorStartResponse(Association& assoc, Transaction& transaction, const Element& response);
int MonitorStopResponse(Association& assoc, Transaction& transaction, const Element& response);

Element newMonitorStartRequest(std::string_view device);
Element newMonitorStopRequest(std::string_view cross_ref_id);

/// Forgets the monitor of that id and asks the server to stop it. Gives the code of the submit, or 0 without an id.
int stopMonitorId(Association& assoc, Transaction& transaction, TextView cross_ref_id);

}  // namespace pal::sipcsta
