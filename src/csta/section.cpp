#include "csta/section.hpp"

#include <map>
#include <string>

namespace pal::sipcsta {
namespace {

// The records of a list of the section by name. A busy phone's list of calls is long, and each event looks one up;
// the index follows the list's own changes, and is made anew when anything else changed it.
struct ListIndex {
  Element list;
  std::uint64_t revision = 0;
  std::map<std::string, Element, std::less<>> by_name;

  bool follows(const Element& current) const { return list && list == current && revision == current.revision(); }

  void rebuild(const Element& current) {
    list = current;
    by_name.clear();
    for (const auto& record : current.children()) by_name.try_emplace(std::string(record.getName()), record);
    revision = current.revision();
  }
};

struct ListIndexes {
  std::map<std::string, ListIndex, std::less<>> of_list;
};

ListIndex& indexOf(const Association& assoc, std::string_view list) {
  auto& indexes = assoc.memo<ListIndexes>().of_list;
  const auto found = indexes.find(list);
  return found != indexes.end() ? found->second : indexes[std::string(list)];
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
    auto& index = indexOf(assoc, list);
    if (!index.follows(records)) index.rebuild(records);
    // A record of a new name is appended without a search for the one that it would replace.
    const bool is_new = !index.by_name.contains(record.getName());
    const auto stored = is_new ? records.appendChild(record) : records.replaceChild(record);
    index.by_name.insert_or_assign(std::string(stored.getName()), stored);
    index.revision = records.revision();
    assoc.makePersistent("csta", list, record.getName());
    return;
  }
  if (!assoc.hasChild("csta")) assoc.storeSection(newElement("csta"));
  storeInSection(assoc, newElement(list, {record}));
}

Element findInList(const Association& assoc, std::string_view list, std::string_view name) {
  const auto records = assoc.getChild("csta", list);
  if (!records) return {};
  auto& index = indexOf(assoc, list);
  if (!index.follows(records)) index.rebuild(records);
  const auto found = index.by_name.find(name);
  return found != index.by_name.end() ? found->second : Element();
}

bool featuresKnown(const Association& assoc) { return assoc.hasChild("csta", "supportedServices"); }

bool supportsSnapshots(const Association& assoc) {
  return assoc.hasChild("csta", "supportedServices", "snapshotServList", "snapshotDevice");
}

}  // namespace pal::sipcsta
