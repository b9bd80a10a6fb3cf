// From the server's `sfuVideoSources` to `videoTracks`, which tell the client who is on which of its media streams.
#pragma once

#include "pal/host/element.hpp"

namespace pal::velmor_ostrel {

/// From a list of source objects, which may be absent.
Element formatSfuVideoSources(const Element& list);

/// From the form "track_id=0,source=p1;track_id=1,source=p2". Any other text gives no tracks.
Element splitSfuVideoSource1(std::string_view text);

}  // namespace pal::velmor_ostrel
