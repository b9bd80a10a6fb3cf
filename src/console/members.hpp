// Reading the members of an input line. Each function throws BadLine for a value of the wrong kind.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/bad_line.hpp"
#include "pal/host/element.hpp"

namespace pal::console {

inline std::string quoted(std::string_view text) { return concat('"', text, '"'); }

// Refuses misspelled or misplaced keys that would otherwise be ignored. A key that is absent
// passes here, so the reader of that member has to check for it.
inline void allowOnly(const Element& line, std::initializer_list<std::string_view> keys) {
  for (const auto& member : line.children()) {
    if (std::ranges::count(keys, member.getName()) == 0) throw BadLine("unexpected " + quoted(member.getName()));
  }
}

// A number is taken by its text, so an id may be written as 201 or as "201" and reads the same.
inline std::string textMember(const Element& line, std::string_view key) {
  const auto member = line.getChild(key);
  const bool is_text = member.jsonKind() == JsonKind::String || member.jsonKind() == JsonKind::Number;
  if (!is_text || member.textView().empty()) throw BadLine(quoted(key) + " must be a text that is not empty");
  return std::string(member.textView());
}

inline Element objectMember(const Element& line, std::string_view key) {
  auto member = line.getChild(key);
  if (member.jsonKind() != JsonKind::Object) throw BadLine(quoted(key) + " must be an object");
  return member;
}

// Both bounds are allowed. The kind is checked before parsing, so the string "5" is refused
// although its text is a number. With a least value of 0, -1 is refused as well.
inline std::int64_t wholeNumber(const Element& value, std::string_view key, std::int64_t least, std::int64_t most) {
  const auto number = value.jsonKind() == JsonKind::Number ? parseNumber(value.textView()) : std::nullopt;
  if (!number || *number < least || *number > most) {
    throw BadLine(concat(quoted(key), " must be a whole number from ", least, " to ", most));
  }
  return *number;
}

}  // namespace pal::console
