/*
 * Writes an element tree as compact JSON text. `writeValue` decides the form of each element from
 * its kind, its text and its children, and calls itself again through `writeChildren` for nested
 * ones. Text that doesn't fit its declared kind is written as a string, so the output stays valid
 * JSON.
 */
#include <nlohmann/json.hpp>

#include "pal/runtime/json.hpp"

namespace pal {
namespace {

// The parser alone would also accept surrounding blanks or an array, so the first and last
// characters are tested too: " 12" and "[1]" fail there, and "007" fails in the parser.
bool isJsonNumber(std::string_view text) {
  return !text.empty() && (isDigit(text.front()) || text.front() == '-') && isDigit(text.back()) &&
         !breaksHeaderLine(text) && nlohmann::json::accept(text.data(), text.data() + text.size());
}

void writeString(std::string& json, std::string_view text) {
  // Invalid UTF-8 is replaced, where the default handler would throw.
  json += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A client can mark the elements of its parameters with an attribute only.
JsonKind kindOf(const Element& element) {
  // A known mark overrides the element's own kind, and any other value leaves that kind in force.
  const auto mark = element.getAttr("json");
  if (mark == "o") return JsonKind::Object;
  if (mark == "s") return JsonKind::String;
  return mark == "n" ? JsonKind::Number : element.jsonKind();
}

void writeValue(std::string& json, const Element& element);

void writeChildren(std::string& json, const Element& element, bool as_array) {
  json += as_array ? '[' : '{';
  std::string_view separator;
  for (const auto& child : element.children()) {
    // The exchange yields nothing before the first child and a comma before each later one.
    json += std::exchange(separator, ",");
    if (!as_array) {
      writeString(json, child.getName());
      json += ':';
    }
    writeValue(json, child);
  }
  json += as_array ? ']' : '}';
}

void writeValue(std::string& json, const Element& element) {
  const auto kind = kindOf(element);
  const auto text = element.textView();
  // Children count for more than the kind, so a String element that has some is written as an
  // object. An empty array or object still gets its brackets.
  if (kind == JsonKind::Array || kind == JsonKind::Object || element.hasChildren()) {
    writeChildren(json, element, kind == JsonKind::Array);
  } else if (!element || (kind == JsonKind::Null && text.empty())) {
    json += "null";
  } else if ((kind == JsonKind::Number && isJsonNumber(text)) ||
             (kind == JsonKind::Boolean && (text == "true" || text == "false"))) {
    json += text;
  } else {
    // A Number with the text "007" ends here and is written in quotes, as does a Null that has
    // text.
    writeString(json, text);
  }
}

}  // namespace

std::string writeJson(const Element& element) {
  std::string json;
  writeValue(json, element);
  return json;
}

}  // namespace pal
