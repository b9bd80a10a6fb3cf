#include "rest/reload_request.hpp"

#include "main/core/stacks.hpp"

namespace pal::velmor_ostrel {

int onReloadRequest(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  assoc.debug("onReloadRequest: ", event.getChildText("name"));
  const auto information = event.cloneElement("information");
  information.appendText("stack", kRestStack);
  return progress(assoc, monitor, "ClientReloadRequested", information);
}

}  // namespace pal::velmor_ostrel
