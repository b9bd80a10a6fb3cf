#include "console/notation.hpp"

#include <map>
#include <sstream>
#include <vector>

#include "console/bad_line.hpp"
#include "pal/runtime/json.hpp"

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

void readMembers(const Element& element, const Element& json);

// Made by name in its parent, the items of a list share their name.
void readValue(const Element& parent, const Element& json, std::string_view name) {
  if (json.jsonKind() == JsonKind::Object) {
    readMembers(parent.appendElement(name), json);
  } else {
    parent.appendElement(name, scalarText(json));
  }
}

void readMember(const Element& element, const Element& member) {
  const auto key = member.getName();
  if (key == kTextKey) {
    element.setText(scalarText(member));
  } else if (key.starts_with('@')) {
    element.setAttr(key.substr(1), scalarText(member));
  } else if (member.jsonKind() == JsonKind::Array) {
    for (const auto& item : member.children()) {
      readValue(element, item, key);
      member.removeChild(item);
    }
  } else {
    readValue(element, member, key);
  }
}

void readMembers(const Element& element, const Element& json) {
  for (const auto& member : json.children()) {
    readMember(element, member);
    json.removeChild(member);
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

void writeString(std::ostream& stream, std::string_view text) { stream << writeJson(newJsonString("", text)); }

class MemberWriter {
 public:
  explicit MemberWriter(std::ostream& stream) : stream_(stream) { stream_ << '{'; }
  MemberWriter(const MemberWriter&) = delete;
  MemberWriter& operator=(const MemberWriter&) = delete;
  ~MemberWriter() { stream_ << '}'; }

  std::ostream& key(std::string_view name) {
    stream_ << std::exchange(separator_, ",");
    writeString(stream_, name);
    return stream_ << ':';
  }

 private:
  std::ostream& stream_;
  std::string_view separator_;
};

}  // namespace

Element fromNotation(const Element& json, std::string_view name) {
  if (!json) return {};
  if (json.jsonKind() != JsonKind::Object) return newElement(name, scalarText(json));
  auto element = newElement(name);
  readMembers(element, json);
  return element;
}

void writeNotation(std::ostream& stream, const Element& element) {
  if (!element) {
    stream << "null";
    return;
  }
  if (!element.hasChildren() && element.attributes().empty()) {
    writeString(stream, element.textView());
    return;
  }
  MemberWriter members(stream);
  for (const auto& attribute : element.attributes()) writeString(members.key("@" + attribute.name), attribute.value);
  if (!element.textView().empty()) writeString(members.key(kTextKey), element.textView());
  for (const auto& group : groupedChildren(element)) {
    auto& value = members.key(group.front().getName());
    if (group.size() == 1) {
      writeNotation(value, group.front());
      continue;
    }
    std::string_view separator;
    value << '[';
    for (const auto& child : group) writeNotation(value << std::exchange(separator, ","), child);
    value << ']';
  }
}

std::string notationOf(const Element& element) {
  std::ostringstream stream;
  writeNotation(stream, element);
  return std::move(stream).str();
}

}  // namespace pal::console
