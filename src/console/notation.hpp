// How the console writes elements in JSON.
//
// An object is the children, in order, and a string is the text. An array repeats the child. "@name" is an attribute,
// and "#text" the text of an element that has more:
//
//     {"buddyUri":["201","202"], "dialog":{"@id":"d1", "state":"early"}}
#pragma once

#include <string_view>

#include "pal/host/element.hpp"

namespace pal::console {

/// From a parsed JSON value to the element that it stands for. Absent for an absent value. Throws BadLine.
Element fromNotation(const Element& json, std::string_view name);

/// From an element to a JSON value of that name, ready for writeJson. Absent for an absent element.
Element toNotation(const Element& element, std::string_view name);

}  // namespace pal::console
