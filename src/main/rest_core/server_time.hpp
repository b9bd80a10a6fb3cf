// Handing the server's times on: as an ISO date, with the milliseconds in a twin named <name>Millis.
#pragma once

#include "pal/host/time.hpp"

namespace pal::velmor_ostrel {

/// Turns a child that holds milliseconds into a date, and sets its twin. False, with no change, for any other text.
bool replace_millis_by_utc(const Element& parent, std::string_view name);

/// The same, but a UTC date that has no twin yet gets one too.
void replaceModifiedMillis(const Element& parent, std::string_view name);

/// A client's time as the server takes it: an ISO date as milliseconds, and any other text unchanged.
std::string millisOf(std::string_view time);

/// The server writes a time that is not set as 0. A set one has a digit from 1 to 9 with another digit behind it.
bool isSetTime(TextView time);

}  // namespace pal::velmor_ostrel
