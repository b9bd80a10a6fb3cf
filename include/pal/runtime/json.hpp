// JSON as it travels on the REST wire, to and from elements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pal/host/element.hpp"

namespace pal {

inline constexpr std::size_t kDeepestJsonNesting = 100;

/// A value costs 64 bytes or more as an element, and a text may hold one in every two bytes, so one document must be
/// bounded by its values as well as by its bytes. Six million hold a 300,000-entry address book with room to spare,
/// and keep a document and a copy of it under a gigabyte.
inline constexpr std::size_t kMostJsonValues = 6'000'000;

struct ParsedJson {
  Element element;         ///< Absent when the text was refused.
  std::string error;       ///< Why it was. It never quotes the text, which may hold secrets.
  bool oversized = false;  ///< Refused for its size alone, as too large to take.
};

/// Each member becomes a child of its name, and each item of an array `x` a child `x_element`. Strings, numbers and
/// booleans become texts, and null an empty one. Every element keeps its JsonKind.
ParsedJson parseJson(std::string_view text, std::string_view root_name);

/// Always valid JSON: a malformed number is written as a string, and a byte that is no UTF-8 as U+FFFD.
/// The attribute `json` ("o" object, "s" string, "n" number) takes the place of an element's JsonKind.
std::string writeJson(const Element& element);

}  // namespace pal
