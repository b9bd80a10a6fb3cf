#include "console/notation.hpp"

#include <map>
#include <vector>

#include "console/bad_line.hpp"

namespace pal::console {
namespace {

constexpr std::string_view kTextKey = "#text";

std::string_view scalarText(const Element& json) {
  const auto kind = json.jsonKind();
  if (kind == JsonKind::Object || kind == JsonKind::Array || kind == JsonKind::Null) {
    throw BadLine(concat("\"", json.getName(), "\" must be a text, a number or a boolean"));
  }
  return json.textView();
}

void readMember(const Element& element, const Element& member) {
  const auto key = member.getName();
  if (key == kTextKey) {
    element.setText(scalarText(member));
  } else if (key.starts_with('@')) {
    element.setAttr(key.substr(1), scalarText(member));
  } else if (member.jsonKind() == JsonKind::Array) {
    for (const auto& item : member.children()) element.appendChild(fromNotation(item, key));
  } else {
    element.appendChild(fromNotation(member, key));
  }
}

// The children by name, each name where it first appears.
std::vector<std::vector<Element>> groupedChildren(const Element& element) {
  std::vector<std::vector<Element>> groups;
  std::map<std::string_view, std::size_t> positions;
  for (const auto& child : element.children()) {
    const auto [position, is_new] = positions.try_emplace(child.getName(), groups.size());
    if (is_new) groups.emplace_back();
    groups[position->second].push_back(child);
  }
  return groups;
}

}  // namespace

Element fromNotation(const Element& json, std::string_view name) {
  if (!json) return {};
  if (json.jsonKind() != JsonKind::Object) return newElement(name, scalarText(json));
  auto element = newElement(name);
  for (const auto& member : json.children()) readMember(element, member);
  return element;
}

Element toNotation(const Element& element, std::string_view name) {
  if (!element) return {};
  if (!element.hasChildren() && element.attributes().empty()) return newJsonString(name, element.textView());

  auto json = newJsonObject(name);
  for (const auto& attribute : element.attributes()) json.appendText("@" + attribute.name, attribute.value);
  if (!element.textView().empty()) json.appendText(kTextKey, element.textView());
  for (const auto& group : groupedChildren(element)) {
    const auto key = group.front().getName();
    const auto parent = group.size() > 1 ? json.appendChild(newJsonArray(key)) : json;
    for (const auto& child : group) parent.appendChild(toNotation(child, key));
  }
  return json;
}

}  // namespace pal::console
