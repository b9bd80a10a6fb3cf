// JSON as it travels on the REST wire, to and from elements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pal/host/element.hpp"

namespace pal {

inline constexpr std::size_t kDeepestJsonNesting = 100;

struct ParsedJson {
  Element element;    ///< Absent when the text was refused.
  std::string error;  ///< Why it was. It never quotes the text, which may hold secrets.
};

/// Each member becomes a child of its name, and each item of an array `x` a child `x_element`. Strings, numbers and
/// booleans become texts, and null an empty one. Every element keeps its JsonKind.
ParsedJson parseJson(std::string_view text, std::string_view root_name);

/// Always valid JSON: a malformed number is written as a string, and a byte that is no UTF-8 as U+FFFD.
/// The attribute `json` ("o" object, "s" string, "n" number) takes the place of an element's JsonKind.
std::string writeJson(const Element& element);

}  // namespace pal
