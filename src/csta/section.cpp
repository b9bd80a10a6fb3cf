#include "csta/section.hpp"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace pal::sipcsta {
namespace {

// The records of a list of the section by name, and by the text of a child, in list order. A busy phone's list of calls
// is long, as is the list of monitors of an operator, and each event or monitor looks one up; the index follows the
// list's own changes, and is made anew when anything else changed it.
// What the records of the lists are looked up by, besides their names: so the index is kept from the start.
constexpr auto kSearchedChildren = std::to_array<std::string_view>({"deviceID", "monitorCrossRefID"});

struct ListIndex {
  using Names = std::map<std::size_t, std::string>;  // By place in the list.
  struct Record {
    Element element;
    std::size_t place = 0;
  };

  Element list;
  std::uint64_t revision = 0;
  std::map<std::string, Record, std::less<>> by_name;
  std::map<std::string, std::map<std::string, Names, std::less<>>, std::less<>> by_child;

  bool follows(const Element& current) const { return list && list == current && revision == current.revision(); }

  void rebuild(const Element& current) {
    list = current;
    by_name.clear();
    by_child.clear();
    std::size_t place = 0;
    for (const auto& record : current.children()) by_name.try_emplace(std::string(record.getName()), record, place++);
    revision = current.revision();
    for (const auto& child : kSearchedChildren) named(std::string(child), {});
  }

  void file(const std::string& child, const Record& record, bool add) {
    const auto text = record.element.getChildText(child);
    if (!text) return;
    auto& names = by_child[child][*text];
    if (add) {
      names.emplace(record.place, record.element.getName());
    } else {
      names.erase(record.place);
    }
  }

  Names& named(const std::string& child, std::string_view text) {
    auto found = by_child.find(child);
    if (found == by_child.end()) {
      found = by_child.try_emplace(child).first;
      for (const auto& [name, record] : by_name) file(child, record, true);
    }
    return found->second[std::string(text)];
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
      for (const auto& [child, texts] : index.by_child) index.file(child, found->second, false);
      rewrite(found->second.element, record);
    }
    for (const auto& [child, texts] : index.by_child) index.file(child, found->second, true);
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
  for (const auto& [place, name] : index.named(std::string(child), text))
    found.push_back(index.by_name.at(name).element);
  return found;
}

bool featuresKnown(const Association& assoc) { return assoc.hasChild("csta", "supportedServices"); }

bool supportsSnapshots(const Association& assoc) {
  return assoc.hasChild("csta", "supportedServices", "snapshotServList", "snapshotDevice");
}

}  // namespace pal::sipcsta
