// What the stack last learned of each call, by call id. Many answers and events name only a part of that.
#pragma once

#include <string>
#include <string_view>

#include "main/core/call_reports.hpp"
#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// The `callDirection` of a call that no event has given one.
inline constexpr std::string_view kUnknownDirection = "UNKNOWN";

/// Keeps a copy of the element as the entry of its `callID`. Without a call id nothing happens.
void storeCallID(const Association& assoc, const Element& element, TextView direction = std::nullopt);

/// The entry of an ended call is still there, and has `formerCallID` in place of `callID`.
Element getCallInfo(const Association& assoc, TextView call_id);

/// A call without entry is taken to be on the user's own device.
std::string getDeviceId(const Association& assoc, TextView call_id);

/// Gives a report that has a `callID` the device of that call, whatever it named before.
void restoreDeviceID(const Association& assoc, const Element& report);

/// Leaves only what a late event of the ended call needs.
void invalidateCallInfo(const Association& assoc, TextView call_id);

/// One of the event's direct children is a connection of that call.
bool checkEventCallid(const Association& assoc, const Element& event, TextView call_id);

}  // namespace pal::sipcsta
