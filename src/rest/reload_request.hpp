// The server's request that the client reload itself, which several monitors hand on.
#pragma once

#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

/// Reports "ClientReloadRequested" with a copy of the event.
int onReloadRequest(Association& assoc, Transaction& monitor, const Element& message, const Element& event);

inline constexpr EventRoute kReloadRoute = {"CLIENT_RELOAD", onReloadRequest};

}  // namespace pal::velmor_ostrel
