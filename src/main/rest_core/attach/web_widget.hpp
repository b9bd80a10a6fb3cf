// The attach of a web widget, which the server knows by an id and a token of its own.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

/// Reads `webWidgetId` and `webWidgetToken` from the association's identification.
int attach_webwidget(Association& assoc, Transaction& transaction);

}  // namespace pal::velmor_ostrel
