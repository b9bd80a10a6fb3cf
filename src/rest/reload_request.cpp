/*
 * Passes a reload event on to reportEvent as a copy, so that appending the stack name leaves the
 * event unchanged.
 */
#include "rest/reload_request.hpp"

#include "rest/monitor_support.hpp"

namespace pal::velmor_ostrel {

int onReloadRequest(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  assoc.debug("onReloadRequest: ", event.getChildText("name"));
  return reportEvent(assoc, monitor, "ClientReloadRequested", event.cloneElement("information"));
}

}  // namespace pal::velmor_ostrel
