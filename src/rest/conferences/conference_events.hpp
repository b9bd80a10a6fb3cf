// What the conference monitor reports for the server's events.
#pragma once

#include <span>

#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

/// No handler looks at an event's meeting id: the server's filter selects the events.
std::span<const EventRoute> conferenceEventRoutes();

}  // namespace pal::velmor_ostrel
