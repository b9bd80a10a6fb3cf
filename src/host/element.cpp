#include "pal/host/element.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace pal {

// One allocation holds a node and, behind it, the text and name that it was made with. It is kept small, because the
// time that a long list takes is mostly that of fetching it from memory. A parent owns one reference to each child.
struct Element::Node {
  // The name of many siblings, held once: the items of a list all carry one, and it may be long.
  class SharedName {
   public:
    static SharedName* create(std::string_view name) {
      auto* const shared = new (::operator new(sizeof(SharedName) + name.size())) SharedName(sizeOf(name));
      name.copy(shared->behind(), name.size());
      return shared;
    }

    SharedName* retain() {
      ++references_;
      return this;
    }

    void release() {
      if (--references_ > 0) return;
      this->~SharedName();
      ::operator delete(this);
    }

    std::string_view view() const { return {behind(), size_}; }
    bool isShared() const { return references_ > 1; }
    std::uint32_t references() const { return references_; }

   private:
    explicit SharedName(std::uint32_t size) : size_(size) {}
    char* behind() { return reinterpret_cast<char*>(this + 1); }
    const char* behind() const { return reinterpret_cast<const char*>(this + 1); }

    std::uint32_t references_ = 1;
    std::uint32_t size_;
  };

  // What few nodes need.
  struct Extras {
    Text name;
    Text text;
    std::vector<Attribute> attributes;
    SharedName* shared_name = nullptr;  // The node's, until it is renamed.
    std::uint64_t revision = 0;         // Counted from the first time that it is asked for.
  };

  // The link to a child, as a singly linked list needs it for a removal.
  struct Place {
    Node* previous = nullptr;
    Node* child = nullptr;
  };

  // What `out` points to.
  enum class Out : std::uint8_t { Nothing, SharedName, Extras };

  // A shorter name costs less behind its node than a pointer to a shared one.
  static constexpr std::size_t kShortestSharedName = sizeof(SharedName*) + 1;

  static std::uint32_t sizeOf(std::string_view text) {
    if (!std::in_range<std::uint32_t>(text.size())) throw std::length_error("element too long");
    return static_cast<std::uint32_t>(text.size());
  }

  static Node* allocate(std::string_view text, std::string_view name, const Node& fields) {
    auto* const node = new (::operator new(sizeof(Node) + text.size() + name.size())) Node(fields);
    text.copy(node->behind(), text.size());
    name.copy(node->behind() + text.size(), name.size());
    return node;
  }

  static Node* create(std::string_view name, std::string_view text, JsonKind kind) {
    return allocate(text, name, Node{.text_size = sizeOf(text), .name_size = sizeOf(name), .kind = kind});
  }

  static Node* create(SharedName* name, std::string_view text, JsonKind kind) {
    return allocate(text, {}, Node{.out = name, .text_size = sizeOf(text), .kind = kind, .out_kind = Out::SharedName});
  }

  // A new node to follow `previous`, which shares its name when the two are the same.
  static Node* createAfter(const Node* previous, std::string_view name, std::string_view text, JsonKind kind) {
    if (previous == nullptr || name.size() < kShortestSharedName || previous->name() != name) {
      return create(name, text, kind);
    }
    auto* const shared = previous->sharedName();
    return create(shared != nullptr ? shared->retain() : SharedName::create(name), text, kind);
  }

  static void destroy(Node* node) noexcept {
    for (Node* child = node->first(); child != nullptr;) {
      Node* const following = node->after(child);
      child->parent = child->next = nullptr;
      release(child);
      child = following;
    }
    node->dropOut();
    node->~Node();
    ::operator delete(node);
  }

  char* behind() { return reinterpret_cast<char*>(this + 1); }
  const char* behind() const { return reinterpret_cast<const char*>(this + 1); }

  Extras* extras() const { return out_kind == Out::Extras ? static_cast<Extras*>(out) : nullptr; }

  // Null while the name is this node's own.
  SharedName* sharedName() const {
    if (out_kind == Out::SharedName) return static_cast<SharedName*>(out);
    const auto* const more = extras();
    return more != nullptr ? more->shared_name : nullptr;
  }

  void dropOut() noexcept {
    if (auto* const shared = sharedName()) shared->release();
    delete extras();
    out = nullptr;
    out_kind = Out::Nothing;
  }

  Extras& ensureExtras() {
    if (auto* const more = extras()) return *more;
    auto* const more = new Extras();
    more->shared_name = sharedName();
    out = more;
    out_kind = Out::Extras;
    return *more;
  }

  std::string_view text() const {
    const auto* const more = extras();
    return more != nullptr && more->text ? std::string_view(*more->text) : std::string_view(behind(), text_size);
  }

  // Most nodes hold their own name, and look-ups compare names all the time.
  std::string_view name() const {
    if (out_kind == Out::Nothing) return {behind() + text_size, name_size};
    const auto* const more = extras();
    if (more != nullptr && more->name) return *more->name;
    if (const auto* const shared = sharedName()) return shared->view();
    return {behind() + text_size, name_size};
  }

  void rename(std::string_view new_name) {
    if (auto* const shared = sharedName()) {
      // The new name may be a view of the shared one, which the release can free.
      std::string own_name(new_name);
      shared->release();
      if (auto* const more = extras()) {
        more->shared_name = nullptr;
      } else {
        out = nullptr;
        out_kind = Out::Nothing;
      }
      // The name has had no room of its own behind the node.
      ensureExtras().name = std::move(own_name);
    } else if (extras() != nullptr || new_name.size() > name_size) {
      ensureExtras().name = std::string(new_name);
    } else {
      name_size = sizeOf(new_name);
      std::char_traits<char>::move(behind() + text_size, new_name.data(), name_size);
    }
  }

  // The children form a ring, in which the last one leads to the first.
  Node* first() const { return last != nullptr ? last->next : nullptr; }
  Node* after(const Node* child) const { return child != last ? child->next : nullptr; }

  // Absent as the child when none matches, with the last child as the one before.
  Place find(const auto& matches) const {
    Place place{.child = first()};
    if (place.child == nullptr) return place;
    while (!matches(*place.child)) {
      if (place.child == last) return {.previous = last};
      place = {place.child, place.child->next};
    }
    return place;
  }

  Place findNamed(std::string_view wanted) const {
    return find([wanted](const Node& child) { return child.name() == wanted; });
  }

  // Null for `previous` puts the child first.
  void insertAfter(Node* previous, Node* child) {
    retain(child);
    child->parent = this;
    if (watched) [[unlikely]] {
      insertedWatched(*child);
    }
    if (last == nullptr) {
      child->next = last = child;
      return;
    }
    Node* const before = previous != nullptr ? previous : last;
    child->next = std::exchange(before->next, child);
    if (previous == last) last = child;
  }

  // A child that comes into a watched tree is watched, and its coming counts as a change.
  void insertedWatched(Node& child) {
    child.watch();
    countChange();
  }

  // Appends a new child, which the tree alone holds.
  Node* appendNew(std::string_view child_name, std::string_view child_text, JsonKind child_kind) {
    auto* const child = createAfter(last, child_name, child_text, child_kind);
    insertAfter(last, child);
    --child->references;
    return child;
  }

  Element take(Place place) {
    Node* const child = place.child;
    if (child == nullptr) return {};
    if (child->next == child) {
      last = nullptr;
    } else {
      Node* const before = place.previous != nullptr ? place.previous : last;
      before->next = child->next;
      if (last == child) last = before;
    }
    child->parent = child->next = nullptr;
    changed();
    return adopt(child);
  }

  const Node* root() const { return parent != nullptr ? parent->root() : this; }

  // From now on, a change here or below counts on the way up. The children of a watched node are watched too.
  void watch() {
    if (std::exchange(watched, true)) return;
    for (Node* child = first(); child != nullptr; child = after(child)) child->watch();
  }

  // Counts the change on this node and each above it whose revision has been asked for. A change in a tree of which
  // nobody watches a part costs nothing more. Insertions and removals count themselves.
  void changed() {
    if (watched) countChange();
  }

  void countChange() {
    for (Node* node = this; node != nullptr; node = node->parent) {
      if (auto* const more = node->extras()) ++more->revision;
    }
  }

  // How many of a shared name's holders a walk met where they do not stand side by side.
  using NameHolders = std::unordered_map<const SharedName*, std::uint32_t>;

  // A name is made to be shared by siblings, but a node taken out of a list keeps the name of the siblings that it
  // left, and may go anywhere. So a tree shares no name with another only where each of its shared names has as many
  // holders in the tree as references. Most runs of siblings hold all of theirs, and need no counting.
  static void countHolders(const SharedName* shared, std::uint32_t run, NameHolders& scattered) {
    if (shared != nullptr && run != shared->references()) scattered[shared] += run;
  }

  // True when a handle other than the tree's own reaches a node of it.
  bool reachedFromOutside(NameHolders& scattered) const {
    if (references > 1) return true;
    const SharedName* run_name = nullptr;
    std::uint32_t run = 0;
    for (const Node* child = first(); child != nullptr; child = after(child)) {
      if (child->reachedFromOutside(scattered)) return true;
      const auto* const shared = child->sharedName();
      if (shared == run_name) {
        ++run;
        continue;
      }
      countHolders(run_name, run, scattered);
      run_name = shared;
      run = 1;
    }
    countHolders(run_name, run, scattered);
    return false;
  }

  bool sharesStorage() const {
    NameHolders scattered;
    countHolders(sharedName(), 1, scattered);
    if (reachedFromOutside(scattered)) return true;
    return std::ranges::any_of(scattered, [](const auto& name) { return name.second != name.first->references(); });
  }

  // The siblings of a copy that share a name share one of the copy's own, never the original's: the reference count of
  // a shared name is not atomic, and the copy may go to another thread.
  struct CopiedName {
    const SharedName* original = nullptr;
    SharedName* copy = nullptr;

    SharedName* of(const SharedName& shared) {
      if (&shared == original) return copy->retain();
      original = &shared;
      return copy = SharedName::create(shared.view());
    }
  };

  // A copy shares its siblings' names where the original does, and so costs what the original costs.
  Node* copy(CopiedName& copied_name) const {
    const auto* const more = extras();
    const auto* const shared_name = more != nullptr && more->name ? nullptr : sharedName();
    auto* const node =
        shared_name != nullptr ? create(copied_name.of(*shared_name), text(), kind) : create(name(), text(), kind);
    node->secret = secret;
    return node;
  }

  void copyContentsInto(Node& copy) const {
    if (const auto* const more = extras(); more != nullptr && !more->attributes.empty()) {
      copy.ensureExtras().attributes = more->attributes;
    }
    CopiedName copied_name;
    for (const Node* child = first(); child != nullptr; child = after(child)) {
      auto* const child_copy = child->copy(copied_name);
      copy.insertAfter(copy.last, child_copy);
      --child_copy->references;
      child->copyContentsInto(*child_copy);
    }
  }

  Element clone(std::string_view new_name) const {
    Element copy(new_name, text(), kind);
    copy.node_->secret = secret;
    copyContentsInto(*copy.node_);
    return copy;
  }

  Node* next = nullptr;  // The next in the parent's ring of children.
  Node* parent = nullptr;
  Node* last = nullptr;  // The last child.
  void* out = nullptr;   // A SharedName or the Extras, as `out_kind` says.
  std::uint32_t references = 1;
  std::uint32_t text_size = 0;
  std::uint32_t name_size = 0;  // Of the name behind the text, where it is the node's own.
  JsonKind kind = JsonKind::Plain;
  Out out_kind = Out::Nothing;
  bool watched = false;  // It or one above it has been asked for its revision.
  bool secret = false;   // The layer made it of a secret, or copied one into it.
};

Element::Element(std::string_view name, std::string_view text, JsonKind kind) : node_(Node::create(name, text, kind)) {}

Element Element::adopt(Node* node) noexcept {
  Element element;
  element.node_ = node;
  return element;
}

void Element::retain(Node* node) noexcept { ++node->references; }

void Element::release(Node* node) noexcept {
  if (--node->references == 0) Node::destroy(node);
}

bool Element::writable() const {
  assert(node_ != nullptr && "writing to an absent element");
  return node_ != nullptr;
}

// The root of this very tree is copied too: inserted as itself it would own itself.
Element Element::insertable(Element child) const {
  if (!writable() || !child) return {};
  if (child.node_->parent != nullptr || child.node_ == node_->root()) return child.cloneElement();
  return child;
}

std::string_view Element::getName() const { return node_ != nullptr ? node_->name() : std::string_view(); }
std::string_view Element::textView() const { return node_ != nullptr ? node_->text() : std::string_view(); }
Text Element::getText() const { return node_ != nullptr ? Text(node_->text()) : std::nullopt; }
JsonKind Element::jsonKind() const { return node_ != nullptr ? node_->kind : JsonKind::Plain; }

std::span<const Attribute> Element::attributes() const {
  const auto* const extras = node_ != nullptr ? node_->extras() : nullptr;
  if (extras == nullptr) return {};
  return extras->attributes;
}

Text Element::getAttr(std::string_view name) const {
  const auto all = attributes();
  const auto found = std::ranges::find(all, name, &Attribute::name);
  return found != all.end() ? Text(found->value) : std::nullopt;
}

void Element::setName(std::string_view name) const {
  if (!writable()) return;
  node_->rename(name);
  node_->changed();
}

void Element::setText(std::string_view text) const {
  if (!writable()) return;
  node_->ensureExtras().text = std::string(text);
  node_->changed();
}

void Element::setJsonKind(JsonKind kind) const {
  if (!writable()) return;
  node_->kind = kind;
  node_->changed();
}

void Element::setAttr(std::string_view name, std::string_view value) const {
  if (!writable()) return;
  auto& all = node_->ensureExtras().attributes;
  if (const auto found = std::ranges::find(all, name, &Attribute::name); found != all.end()) {
    found->value = value;
  } else {
    all.push_back({std::string(name), std::string(value)});
  }
  node_->changed();
}

Element Element::getChild(std::string_view name) const {
  return Element(node_ != nullptr ? node_->findNamed(name).child : nullptr);
}

bool Element::hasAnyChild(std::span<const std::string_view> names) const {
  return std::ranges::any_of(names, [this](std::string_view name) { return hasChild(name); });
}

bool Element::hasChildren() const { return node_ != nullptr && node_->last != nullptr; }
Element Element::getFirstChild() const { return Element(node_ != nullptr ? node_->first() : nullptr); }

Element Element::getNextChild() const {
  return Element(node_ != nullptr && node_->parent != nullptr ? node_->parent->after(node_) : nullptr);
}
Element::Children Element::children() const { return {*this, std::nullopt}; }
Element::Children Element::children(std::string_view name) const { return {*this, Text(name)}; }

Element Element::appendChild(Element child) const {
  child = insertable(std::move(child));
  if (!child) return child;
  node_->insertAfter(node_->last, child.node_);
  return child;
}

Element Element::replaceChild(Element child) const {
  child = insertable(std::move(child));
  if (!child) return child;
  const auto place = node_->findNamed(child.getName());
  node_->take(place);
  node_->insertAfter(place.previous, child.node_);
  return child;
}

Element Element::appendElement(std::string_view name, std::string_view text, JsonKind kind) const {
  return writable() ? Element(node_->appendNew(name, text, kind)) : Element();
}

Element Element::appendText(std::string_view name, TextView text) const {
  return text ? appendElement(name, *text) : Element();
}

Element Element::replaceText(std::string_view name, TextView text) const {
  if (!text || !writable()) return {};
  const auto place = node_->findNamed(name);
  // Made before the old child goes, since the name or the text may be a view of it.
  auto* const child = Node::createAfter(place.previous, name, *text, JsonKind::Plain);
  node_->take(place);
  node_->insertAfter(place.previous, child);
  return Element::adopt(child);
}

Element Element::ensureChild(std::string_view name) const {
  if (auto child = getChild(name)) return child;
  return appendElement(name);
}

void Element::appendCopies(const Element& source, std::span<const std::string_view> names) const {
  for (const auto name : names) appendChild(source.getChild(name));
}

void Element::appendChildrenOf(const Element& source) const {
  assert(source != *this);
  for (const auto& child : source.children()) appendChild(child);
}

Element Element::removeChild(std::string_view name) const {
  return node_ != nullptr ? node_->take(node_->findNamed(name)) : Element();
}

Element Element::removeChild(const Element& child) const {
  if (node_ == nullptr) return {};
  return node_->take(node_->find([&child](const Node& candidate) { return &candidate == child.node_; }));
}

Element Element::cloneElement() const { return cloneElement(getName()); }
Element Element::cloneElement(std::string_view name) const { return node_ != nullptr ? node_->clone(name) : Element(); }

void Element::markSecret() const {
  if (node_ != nullptr) node_->secret = true;
}

bool Element::isSecret() const { return node_ != nullptr && node_->secret; }

std::uint64_t Element::revision() const {
  if (node_ == nullptr) return 0;
  node_->watch();
  return node_->ensureExtras().revision;
}

Element Element::unshared() && {
  return node_ != nullptr && node_->sharesStorage() ? cloneElement() : std::move(*this);
}

Element::Children::Iterator::Iterator(const Children& range) : range_(&range) {
  if (range.parent_) moveTo(range.parent_.node_->first());
}

Element::Children::Iterator& Element::Children::Iterator::operator++() {
  const auto inTree = [this](const Element& child) { return child && child.node_->parent == range_->parent_.node_; };
  if (inTree(current_)) {
    moveTo(range_->parent_.node_->after(current_.node_));
  } else {
    moveTo(inTree(following_) ? following_.node_ : nullptr);
  }
  return *this;
}

void Element::Children::Iterator::moveTo(Node* candidate) {
  const auto& name = range_->name_;
  while (candidate != nullptr && name && candidate->name() != *name)
    candidate = range_->parent_.node_->after(candidate);
  current_ = Element(candidate);
  following_ = current_.getNextChild();
}

namespace {

Element newParent(std::string_view name, JsonKind kind, std::initializer_list<Element> children) {
  Element parent(name, {}, kind);
  for (const auto& child : children) parent.appendChild(child);
  return parent;
}

}  // namespace

Element newElement(std::string_view name, std::initializer_list<Element> children) {
  return newParent(name, JsonKind::Plain, children);
}

Element newAnswer(std::initializer_list<Element> children) { return newElement("answer", children); }
Element newInformation(std::initializer_list<Element> children) { return newElement("information", children); }

Element newJsonObject(std::string_view name, std::initializer_list<Element> members) {
  return newParent(name, JsonKind::Object, members);
}

Element newJsonArray(std::string_view name, std::initializer_list<Element> items) {
  return newParent(name, JsonKind::Array, items);
}

Element newJsonString(std::string_view name, std::string_view text) { return Element(name, text, JsonKind::String); }
Element newJsonNumber(std::string_view name, std::string_view text) { return Element(name, text, JsonKind::Number); }

Element newJsonBoolean(std::string_view name, bool value) {
  return Element(name, booleanText(value), JsonKind::Boolean);
}

}  // namespace pal
