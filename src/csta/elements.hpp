// The small pieces from which the stack's requests and reports are read and built.
#pragma once

#include <initializer_list>
#include <string_view>

#include "pal/host/element.hpp"

namespace pal::sipcsta {

/// The result for an answer of the server that lacks its content.
inline constexpr std::string_view kResultMissing = "RESULT_MISSING";

/// The text of a child, where an empty one counts as absent.
Text filledText(const Element& parent, std::string_view name);

/// The device that an event names in the given role, such as "callingDevice".
Text deviceIn(const Element& event, std::string_view role);

/// Absent without a text, and so left out wherever it is inserted.
Element optionalElement(std::string_view name, TextView text);

Element newRequest(std::string_view service, std::initializer_list<Element> parameters = {});

/// One device's part in one call, named by its role in a request or event.
Element newConnection(std::string_view role, TextView call_id, TextView device_id);

/// Makes `stack` the last child of the report, and returns the report.
Element withStack(Element report);

}  // namespace pal::sipcsta
