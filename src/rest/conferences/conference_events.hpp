// What the conference monitor reports for the server's events.
#pragma once

#include <span>

#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {

/// A monitor hears the events of its own meeting, and those that name no meeting.
std::span<const EventRoute> conferenceEventRoutes();

}  // namespace pal::velmor_ostrel
