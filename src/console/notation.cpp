/*
 * Converts between the console's JSON notation and elements, in both directions. Reading recurses
 * from readMembers through readMember and readValue, and the key decides whether a member becomes
 * text, an attribute or children. Writing goes straight to the stream through NotationWriter,
 * which gathers children of the same name into one list. A `hidden` flag travels down with the
 * recursion, so what lies below a credential is masked with it.
 */
#include "console/notation.hpp"

#include <map>
#include <sstream>
#include <vector>

#include "console/bad_line.hpp"
#include "pal/runtime/json.hpp"

namespace pal::console {
namespace {

constexpr std::string_view kTextKey = "#text";

// An array gets here when it is an item of another array, or the value of "#text" or of an
// attribute. Neither that nor null has a meaning in the notation, so the line is refused.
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

// The special keys are tested before the array, so a list can become neither text nor an
// attribute. For an ordinary key, ["201","202"] makes two children of that name, and an empty list
// makes none.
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
    // A new name gets the next free index, and a known one keeps its own: children a, b, a become
    // the groups [a, a] and [b]. The order between different names is therefore lost where they
    // alternate.
    const auto [position, is_new] = positions.try_emplace(child.getName(), groups.size());
    if (is_new) groups.emplace_back();
    groups[position->second].push_back(child);
  }
  return groups;
}

// Going through the JSON writer leaves quoting and escaping to one place.
void writeString(std::ostream& stream, std::string_view text) { stream << writeJson(newJsonString("", text)); }

// The braces follow the object's lifetime, so the closing one is written when the scope is left. A
// copy would write a second one, hence no copying.
class MemberWriter {
 public:
  explicit MemberWriter(std::ostream& stream) : stream_(stream) { stream_ << '{'; }
  MemberWriter(const MemberWriter&) = delete;
  MemberWriter& operator=(const MemberWriter&) = delete;
  ~MemberWriter() { stream_ << '}'; }

  // The caller must write exactly one value to the returned stream before it asks for the next
  // key. The separator is empty for the first key and a comma from then on.
  std::ostream& key(std::string_view name) {
    stream_ << std::exchange(separator_, ",");
    writeString(stream_, name);
    return stream_ << ':';
  }

 private:
  std::ostream& stream_;
  std::string_view separator_;
};

// An empty credential stays, since it gives nothing away and tells that the credential is missing.
void writeText(std::ostream& stream, std::string_view text, bool hidden, Credentials credentials) {
  if (hidden && !text.empty()) {
    writeString(stream, kHidden);
  } else if (credentials == Credentials::Hidden && contains(text, "://")) {
    // A URL can carry a credential under a harmless name, so here the text is searched rather than
    // the name.
    writeString(stream, withUrlCredentialsHidden(text));
  } else {
    writeString(stream, text);
  }
}

class NotationWriter {
 public:
  NotationWriter(std::ostream& stream, Credentials credentials) : stream_(stream), credentials_(credentials) {}

  // Under a credential everything is hidden: its attributes, its text and its members at any depth.
  void value(const Element& element, bool hidden) {
    // The flag can be switched on but not off on the way down.
    hidden = hidden || (credentials_ == Credentials::Hidden && element.isSecret());
    // Without children and attributes the element is a plain string, whatever it was read from:
    // the number 5 comes back as "5".
    if (!element.hasChildren() && element.attributes().empty()) {
      writeText(stream_, element.textView(), hidden, credentials_);
      return;
    }
    MemberWriter members(stream_);
    for (const auto& attribute : element.attributes()) {
      const auto key = "@" + attribute.name;
      writeText(members.key(key), attribute.value, hidden || hides(key), credentials_);
    }
    if (!element.textView().empty()) writeText(members.key(kTextKey), element.textView(), hidden, credentials_);
    for (const auto& group : groupedChildren(element)) {
      const auto key = group.front().getName();
      members.key(key);
      list(group, hidden || hides(key));
    }
  }

 private:
  bool hides(std::string_view key) const { return credentials_ == Credentials::Hidden && isCredentialName(key); }

  // A single child is written without brackets, so ["201"] comes back as "201". Both read as the
  // same element.
  void list(const std::vector<Element>& group, bool hidden) {
    if (group.size() == 1) {
      value(group.front(), hidden);
      return;
    }
    std::string_view separator;
    stream_ << '[';
    for (const auto& child : group) {
      stream_ << std::exchange(separator, ",");
      value(child, hidden);
    }
    stream_ << ']';
  }

  std::ostream& stream_;
  Credentials credentials_;
};

}  // namespace

// The outermost value follows the rules of a member, except that an array is refused, as one
// element cannot stand for a list.
Element fromNotation(const Element& json, std::string_view name) {
  if (!json) return {};
  if (json.jsonKind() != JsonKind::Object) return newElement(name, scalarText(json));
  auto element = newElement(name);
  readMembers(element, json);
  return element;
}

void writeNotation(std::ostream& stream, const Element& element, Credentials credentials) {
  if (element) {
    NotationWriter(stream, credentials).value(element, false);
  } else {
    stream << "null";
  }
}

std::string notationOf(const Element& element, Credentials credentials) {
  std::ostringstream stream;
  writeNotation(stream, element, credentials);
  return std::move(stream).str();
}

}  // namespace pal::console
