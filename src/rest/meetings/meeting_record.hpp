// The server's meeting object, and the form in which the client sees it.
#pragma once

#include "main/rest_core/path.hpp"

namespace pal::velmor_ostrel {

inline constexpr std::string_view kNoSuchMeeting = "ENOENT: No such meeting";
inline constexpr std::string_view kNoSuchConference = "ENOENT: No such conference";

Path meetingPath(TextView meeting_id);

/// Adds `meetingId`, `meetingToken`, dates and dial-in numbers in place, and returns the meeting, which may be absent.
Element reformatMeetingData(const Association& assoc, const Element& meeting);

}  // namespace pal::velmor_ostrel
