#include "csta/section.hpp"

namespace pal::sipcsta {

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
    records.replaceChild(record);
    assoc.makePersistent("csta", list, record.getName());
    return;
  }
  if (!assoc.hasChild("csta")) assoc.storeSection(newElement("csta"));
  storeInSection(assoc, newElement(list, {record}));
}

bool featuresKnown(const Association& assoc) { return assoc.hasChild("csta", "supportedServices"); }

bool supportsSnapshots(const Association& assoc) {
  return assoc.hasChild("csta", "supportedServices", "snapshotServList", "snapshotDevice");
}

}  // namespace pal::sipcsta
