// How the console writes elements in JSON.
//
// An object is the children, in order, and a string is the text. An array repeats the child. "@name" is an attribute,
// and "#text" the text of an element that has more:
//
//     {"buddyUri":["201","202"], "dialog":{"@id":"d1", "state":"early"}}
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "console/credentials.hpp"
#include "pal/host/element.hpp"

namespace pal::console {

/// From a parsed JSON value to the element that it stands for. Absent for an absent value. Throws BadLine.
/// It takes each member out of `json` once it has read it, so that a long input is never held twice.
Element fromNotation(const Element& json, std::string_view name);

/// Writes an element as its JSON value, as it goes, with no second tree in between. Where credentials are hidden,
/// the whole value of every member or attribute that is named as a credential reads as kHidden, however deep.
void writeNotation(std::ostream& stream, const Element& element, Credentials credentials = Credentials::Shown);
std::string notationOf(const Element& element, Credentials credentials = Credentials::Shown);

}  // namespace pal::console
