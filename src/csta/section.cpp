#include "csta/section.hpp"

#include <array>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pal::sipcsta {
namespace {

// The records of a list of the section by name, and by the text of a child, in list order. A busy phone's list of calls
// is long, as is the list of monitors of an operator, and each event or monitor looks one up; the index follows the
// list's own changes, and is made anew when anything else changed it.
// What the records of the lists are looked up by, besides their names: so the index is kept from the start.
constexpr auto kSearchedChildren = std::to_array<std::string_view>({"deviceID", "monitorCrossRefID"});

struct ListIndex {
  struct Record {
    Element element;
    std::size_t place = 0;
  };
  // The records whose child holds a text, by the text and then by place in the list: one node a record.
  struct Key {
    std::string text;
    std::size_t place = 0;
  };
  struct KeyOrder {
    using is_transparent = void;
    static std::pair<std::string_view, std::size_t> of(const Key& key) { return {key.text, key.place}; }
    static std::pair<std::string_view, std::size_t> of(const std::pair<std::string_view, std::size_t>& key) {
      return key;
    }
    bool operator()(const auto& left, const auto& right) const { return of(left) < of(right); }
  };
  using Holders = std::map<Key, const Record*, KeyOrder>;

  Element list;
  std::uint64_t revision = 0;
  std::map<std::string, Record, std::less<>> by_name;
  std::map<std::string, Holders, std::less<>> by_child;

  bool follows(const Element& current) const { return list && list == current && revision == current.revision(); }

  void rebuild(const Element& current) {
    list = current;
    by_name.clear();
    by_child.clear();
    std::size_t place = 0;
    for (const auto& record : current.children()) by_name.try_emplace(std::string(record.getName()), record, place++);
    revision = current.revision();
    for (const auto& child : kSearchedChildren) holders(std::string(child));
  }

  static void file(Holders& holders, const std::string& child, const Record& record, bool add) {
    const auto text = record.element.getChildText(child);
    if (!text) return;
    if (add) {
      holders.emplace(Key{*text, record.place}, &record);
    } else if (const auto held = holders.find(std::pair<std::string_view, std::size_t>(*text, record.place));
               held != holders.end()) {
      holders.erase(held);
    }
  }

  Holders& holders(const std::string& child) {
    auto found = by_child.find(child);
    if (found == by_child.end()) {
      found = by_child.try_emplace(child).first;
      for (const auto& [name, record] : by_name) file(found->second, child, record, true);
    }
    return found->second;
  }
};

struct ListIndexes {
  std::map<std::string, ListIndex, std::less<>> of_list;
};

// The record keeps its place: a search for it would read the whole list.
void rewrite(const Element& stored, const Element& record) {
  while (const auto child = stored.getFirstChild()) stored.removeChild(child);
  stored.appendChildrenOf(record);
}

ListIndex& indexOf(const Association& assoc, std::string_view list) {
  auto& indexes = assoc.memo<ListIndexes>().of_list;
  const auto found = indexes.find(list);
  return found != indexes.end() ? found->second : indexes[std::string(list)];
}

ListIndex& followingIndex(const Association& assoc, std::string_view list, const Element& records) {
  auto& index = indexOf(assoc, list);
  if (!index.follows(records)) index.rebuild(records);
  return index;
}

}  // namespace

void storeInSection(const Association& assoc, const Element& child) {
  if (const auto section = assoc.getChild("csta")) {
    section.replaceChild(child);
    assoc.makePersistent("csta", child.getName());
  } else {
    assoc.storeSection(newElement("csta", {child}));
  }
}

void storeInList(const Association& assoc, std::string_view list, const Element& record) {
  if (const auto records = assoc.getChild("csta", list)) {
    auto& index = followingIndex(assoc, list, records);
    const std::string name(record.getName());
    auto found = index.by_name.find(name);
    if (found == index.by_name.end()) {
      const ListIndex::Record stored{records.appendChild(record), index.by_name.size()};
      found = index.by_name.emplace(name, stored).first;
    } else {
      for (auto& [child, holders] : index.by_child) ListIndex::file(holders, child, found->second, false);
      rewrite(found->second.element, record);
    }
    for (auto& [child, holders] : index.by_child) ListIndex::file(holders, child, found->second, true);
    index.revision = records.revision();
    assoc.makePersistentAt(found->second.element, "csta", list, name);
    return;
  }
  if (!assoc.hasChild("csta")) assoc.storeSection(newElement("csta"));
  storeInSection(assoc, newElement(list, {record}));
}

Element findInList(const Association& assoc, std::string_view list, std::string_view name) {
  const auto records = assoc.getChild("csta", list);
  if (!records) return {};
  auto& index = followingIndex(assoc, list, records);
  const auto found = index.by_name.find(name);
  return found != index.by_name.end() ? found->second.element : Element();
}

std::vector<Element> findInListBy(const Association& assoc, std::string_view list, std::string_view child,
                                  std::string_view text) {
  std::vector<Element> found;
  const auto records = assoc.getChild("csta", list);
  if (!records) return found;
  auto& index = followingIndex(assoc, list, records);
  const auto& holders = index.holders(std::string(child));
  const auto first = holders.lower_bound(std::pair<std::string_view, std::size_t>(text, 0));
  const auto last =
      holders.lower_bound(std::pair<std::string_view, std::size_t>(text, std::numeric_limits<std::size_t>::max()));
  for (auto holder = first; holder != last; ++holder) found.push_back(holder->second->element);
  return found;
}

bool featuresKnown(const Association& assoc) { return assoc.hasChild("csta", "supportedServices"); }

bool supportsSnapshots(const Association& assoc) {
  return assoc.hasChild("csta", "supportedServices", "snapshotServList", "snapshotDevice");
}

}  // namespace pal::sipcsta
