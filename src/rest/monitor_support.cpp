/*
 * Helps monitors to shape a progress name, to report progress, and to stop the running monitors of
 * a method while the stopping transaction gets its own result.
 */
#include "rest/monitor_support.hpp"

#include "main/core/stacks.hpp"
#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

std::string progressWord(std::string_view word) {
  return word.size() < 2 ? std::string(word) : toUpper(word.substr(0, 1)) + toLower(word.substr(1));
}

int reportEvent(Association& assoc, Transaction& monitor, std::string_view name, const Element& information) {
  // Changes the caller's element, so an event that must stay as it is has to be passed as a clone.
  information.appendText("stack", kRestStack);
  return progress(assoc, monitor, name, information);
}

int stopMonitorsOf(Association& assoc, Transaction& stopper, std::string_view method,
                   std::string_view result_without_any) {
  // The list is taken once, so at the end it still tells whether a monitor was running before the
  // stop.
  const auto monitors = runningMonitors(assoc, method);
  for (const auto* monitor : monitors) assoc.debug(stopper.method, ": stopping ", monitor->ID);
  stopEventStreamerMonitors(assoc, monitors);
  return result(assoc, stopper, monitors.empty() ? result_without_any : ResultCode::none());
}

}  // namespace pal::velmor_ostrel
