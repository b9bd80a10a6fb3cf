#include "rest/call_control/monitor_support.hpp"

#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

std::string progressWord(std::string_view word) {
  return word.size() < 2 ? std::string(word) : toUpper(word.substr(0, 1)) + toLower(word.substr(1));
}

int stopMonitorsOf(Association& assoc, Transaction& stopper, std::string_view method) {
  const auto monitors = runningMonitors(assoc, method);
  for (auto* monitor : monitors) {
    assoc.debug(stopper.method, ": stopping ", monitor->ID);
    stopEventStreamerMonitor(assoc, *monitor);
  }
  return result(assoc, stopper, monitors.empty() ? ResultCode("ENOENT: No such monitor") : ResultCode::none());
}

}  // namespace pal::velmor_ostrel
