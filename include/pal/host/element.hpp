// The ordered tree in which every value crosses the layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pal/host/text.hpp"

namespace pal {

/// What an element is on the JSON wire. A Plain one is an object when it has children, else a string.
enum class JsonKind : std::uint8_t { Plain, Object, Array, String, Number, Boolean, Null };

struct Attribute {
  std::string name;
  std::string value;
};

/// A cheap, shared handle to a named node with a text and children. A default-made handle is *absent*.
///
/// - Reading through an absent element gives absent. Writing to one is a bug.
/// - Copies of a handle share the node, and `const` guards the handle, not the node. cloneElement copies the node.
/// - An element that was removed or replaced stays valid for whoever holds it.
/// - A detached element is inserted as itself, one that has a parent as a copy, and an absent one not at all.
/// - Children keep their order. Their names may repeat, and may be any text.
/// - A tree and its handles belong to one thread at a time. A copy is a tree of its own, which shares no storage with
///   the original, so the two may live on different threads.
/// - Every mutation is correct when its arguments are views of what it replaces, renames or frees.
class Element {
 public:
  class Children;

  Element() = default;
  explicit Element(std::string_view name, std::string_view text = {}, JsonKind kind = JsonKind::Plain);
  Element(const Element& other) noexcept : Element(other.node_) {}
  Element(Element&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  Element& operator=(Element other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~Element() {
    if (node_ != nullptr) release(node_);
  }

  explicit operator bool() const { return node_ != nullptr; }

  /// True for two handles to the same node.
  bool operator==(const Element&) const = default;

  /// These two are empty for an absent element, and valid until the node is renamed, rewritten or freed.
  std::string_view getName() const;
  std::string_view textView() const;

  /// Nothing for an absent element, "" for one without text.
  Text getText() const;
  JsonKind jsonKind() const;
  Text getAttr(std::string_view name) const;
  std::span<const Attribute> attributes() const;

  void setName(std::string_view name) const;
  void setText(std::string_view text) const;
  void setJsonKind(JsonKind kind) const;
  void setAttr(std::string_view name, std::string_view value) const;

  /// The element at a path of names, taking the first child of each name.
  Element getChild(std::string_view name) const;
  template <class... Names>
  Element getChild(std::string_view name, std::string_view next, const Names&... rest) const {
    return getChild(name).getChild(next, rest...);
  }
  template <class... Names>
  Text getChildText(const Names&... path) const {
    return getChild(path...).getText();
  }
  template <class... Names>
  bool hasChild(const Names&... path) const {
    return static_cast<bool>(getChild(path...));
  }
  bool hasAnyChild(std::span<const std::string_view> names) const;
  bool hasAnyChild(std::initializer_list<std::string_view> names) const { return hasAnyChild(std::span(names)); }
  bool hasChildren() const;

  Element getFirstChild() const;
  /// The child that follows this one in its parent.
  Element getNextChild() const;

  /// For range-for and std::ranges: all children, or those of one name. The loop may remove or replace the child it is
  /// at, and meets the children that it appends.
  Children children() const;
  Children children(std::string_view name) const;

  /// These return the child as it now stands in the tree, or absent when there was nothing to insert.
  Element appendChild(Element child) const;
  /// Appends a new child. A child made by name, here or by the text functions below, shares the storage of its name
  /// with the child before it when the two are named alike, so a long list costs the same whatever its items' name.
  Element appendElement(std::string_view name, std::string_view text = {}, JsonKind kind = JsonKind::Plain) const;
  /// Takes the place of the first child of the same name, else appends.
  Element replaceChild(Element child) const;
  Element appendText(std::string_view name, TextView text) const;
  Element replaceText(std::string_view name, TextView text) const;
  Element appendText(std::string_view name, Number auto value) const { return appendText(name, concat(value)); }
  Element replaceText(std::string_view name, Number auto value) const { return replaceText(name, concat(value)); }
  /// The first child of that name, appended empty when there is none.
  Element ensureChild(std::string_view name) const;

  /// Appends a copy of each named child that `source` has, in the order of `names`.
  void appendCopies(const Element& source, std::span<const std::string_view> names) const;
  void appendCopies(const Element& source, std::initializer_list<std::string_view> names) const {
    appendCopies(source, std::span(names));
  }
  /// Appends a copy of every child of `source`.
  void appendChildrenOf(const Element& source) const;

  /// Removes the first child of that name, or that very child, and returns it. Harmless when there is none.
  Element removeChild(std::string_view name) const;
  Element removeChild(const Element& child) const;

  /// A detached deep copy, with attributes and JSON kinds. Its children share a name where the original's do.
  Element cloneElement() const;
  Element cloneElement(std::string_view name) const;

  /// A tree that no other handle reaches and that shares no storage with another: this very one when that holds
  /// already, else a copy. However its nodes came into it: a child taken out of a list shares its name with the
  /// siblings that it had, wherever it is put.
  Element unshared() &&;

  /// A secret is what the layer made of a password, a key or a token, or copied from one, whatever its name: a printer
  /// hides its text, its attributes and all below it. Copies keep the mark; a new text or name does not take it away.
  /// Harmless on an absent element, so that it may follow a look-up.
  void markSecret() const;
  bool isSecret() const;

  /// Grows with every change to this element or to anything below it, from the first time it is asked for on. For a
  /// reader that keeps what it worked out from the element, together with a handle to it.
  std::uint64_t revision() const;

 private:
  struct Node;

  explicit Element(Node* node) noexcept : node_(node) {
    if (node_ != nullptr) retain(node_);
  }
  /// Takes over a reference that the caller holds.
  static Element adopt(Node* node) noexcept;
  static void retain(Node* node) noexcept;
  static void release(Node* node) noexcept;
  bool writable() const;
  Element insertable(Element child) const;

  Node* node_ = nullptr;
};

class Element::Children {
 public:
  struct End {};

  class Iterator {
   public:
    using value_type = Element;
    using difference_type = std::ptrdiff_t;

    const Element& operator*() const { return current_; }
    Iterator& operator++();
    void operator++(int) { ++*this; }
    bool operator==(End) const { return !current_; }

   private:
    friend Children;
    explicit Iterator(const Children& range);
    void moveTo(Node* candidate);

    const Children* range_;
    Element current_;
    Element following_;  // Where to go on when the loop takes `current_` out of the tree.
  };

  Iterator begin() const { return Iterator(*this); }
  static End end() { return {}; }

 private:
  friend Element;
  Children(Element parent, Text name) : parent_(std::move(parent)), name_(std::move(name)) {}

  Element parent_;
  Text name_;
};

inline Element newElement(std::string_view name, std::string_view text = {}) { return Element(name, text); }
Element newElement(std::string_view name, Number auto value) { return Element(name, concat(value)); }
Element newElement(std::string_view name, std::initializer_list<Element> children);

/// What a result carries, and what a progress report carries.
Element newAnswer(std::initializer_list<Element> children = {});
Element newInformation(std::initializer_list<Element> children = {});

Element newJsonObject(std::string_view name, std::initializer_list<Element> members = {});
Element newJsonArray(std::string_view name, std::initializer_list<Element> items = {});
Element newJsonString(std::string_view name, std::string_view text);
Element newJsonBoolean(std::string_view name, bool value);
/// A text that is no valid JSON number goes on the wire as a string.
Element newJsonNumber(std::string_view name, std::string_view text);
Element newJsonNumber(std::string_view name, Number auto value) { return newJsonNumber(name, concat(value)); }

}  // namespace pal
