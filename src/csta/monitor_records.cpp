#include "csta/monitor_records.hpp"

#include <algorithm>

#include "csta/addresses.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/section.hpp"
#include "main/core/stacks.hpp"

namespace pal::sipcsta {
namespace {

Element::Children records(const Association& assoc) { return assoc.getChild("csta", "monitors").children(); }

bool holdsTemporaryMonitor(Transaction& transaction) {
  return transaction.stack == kCstaStack && placesCall(transaction) && monitorIdOf(transaction);
}

// A call without a state is still opening the session, and will ask for its monitor next.
bool awaitsTemporaryMonitor(Transaction& transaction) {
  if (transaction.stack != kCstaStack || !placesCall(transaction) || transaction.hasResult()) return false;
  return stateOf(transaction) == State::None || stateOf(transaction) == State::MonitorStartRequested;
}

}  // namespace

void storeMonitor(const Association& assoc, Transaction& monitor, TextView cross_ref_id) {
  storeInList(assoc, "monitors",
              newElement(monitor.ID, {optionalElement("deviceID", monitor.fields<Monitor>().monitor_uri),
                                      optionalElement("monitorCrossRefID", cross_ref_id)}));
}

// In the order of the list, as a walk through it would.
void invalidateMonitor(const Association& assoc, const Transaction& transaction, TextView cross_ref_id) {
  auto emptied =
      cross_ref_id ? findInListBy(assoc, "monitors", "monitorCrossRefID", *cross_ref_id) : std::vector<Element>();
  if (const auto own = findInList(assoc, "monitors", transaction.ID); own && std::ranges::count(emptied, own) == 0) {
    emptied.push_back(own);
  }
  for (const auto& record : emptied) storeInList(assoc, "monitors", newElement(record.getName()));
}

Element findMonitorRecord(const Association& assoc, std::string_view device) {
  const auto records = findInListBy(assoc, "monitors", "deviceID", device);
  for (const auto& record : records) {
    if (monitorOf(assoc, record) != nullptr) return record;
  }
  return records.empty() ? Element() : records.front();
}

// The name of a left-over record may be the ID of any transaction of this run.
Transaction* monitorOf(const Association& assoc, const Element& record) {
  auto* transaction = record ? assoc.findTransaction(record.getName()) : nullptr;
  return transaction != nullptr && isRunningDeviceMonitor(*transaction) ? transaction : nullptr;
}

// A device monitor that the server has refused for good has an empty record, and tries again only much later.
bool holdsMonitor(const Association& assoc, Transaction& transaction) {
  if (isRunningDeviceMonitor(transaction)) {
    return findInList(assoc, "monitors", transaction.ID).hasChild("deviceID");
  }
  return holdsTemporaryMonitor(transaction) || awaitsTemporaryMonitor(transaction);
}

bool isMonitored(const Association& assoc, TextView reported_device) {
  for (const auto& record : records(assoc)) {
    const auto device = record.getChildText("deviceID");
    if (device && isSameDevice(assoc, reported_device, device)) return true;
  }
  return std::ranges::any_of(assoc.listTransactions(), [&](Transaction* call) {
    return holdsTemporaryMonitor(*call) &&
           isSameDevice(assoc, reported_device, call->fields<Call>().temporary_monitor_uri);
  });
}

}  // namespace pal::sipcsta
