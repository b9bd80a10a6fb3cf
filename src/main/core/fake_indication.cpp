#include "main/core/fake_indication.hpp"

#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"

namespace pal {
namespace {

struct Indication {
  Text transid;
  Text transmethod;
  Text eventhandler;
  Text stack;
  Element event;

  bool complete() const { return (transid || transmethod) && stack && eventhandler && event; }

  bool isFor(const Transaction& target) const {
    return transid == target.ID || (transmethod == target.method && stack == target.stack);
  }
};

Indication readIndication(const Element& parameters) {
  Indication indication;
  for (const auto& child : parameters.children()) {
    const auto name = toLower(child.getName());
    if (name == "transid") {
      indication.transid = child.getText();
    } else if (name == "transmethod") {
      indication.transmethod = child.getText();
    } else if (name == "eventhandler") {
      indication.eventhandler = child.getText();
    } else if (name == "stack") {
      indication.stack = child.getText();
    } else {
      indication.event = child;
    }
  }
  return indication;
}

void inject(Association& assoc, Transaction& target, Handler handler, const Indication& indication) {
  assoc.warn("pal.fakeIndication: ", indication.eventhandler, " on ", target.method, " ", target.ID);
  const auto event = indication.event.cloneElement();
  const auto* monitor = target.find<CstaMonitorId>();
  if (indication.stack == kCstaStack && monitor != nullptr) event.replaceText("monitorCrossRefID", monitor->monitorid);
  handler(assoc, target, event);
}

}  // namespace

int fakeIndication(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto indication = readIndication(parameters);
  if (!indication.complete()) return result(assoc, transaction, kMandatoryParameterMissing);

  const auto* table = stackTable(assoc, indication.stack.value_or(""));
  if (table == nullptr || table == stacks(assoc).rest_table) {
    return result(assoc, transaction, "ENOENT: no such method");
  }
  assoc.warn("pal.fakeIndication: transid ", indication.transid, ", transmethod ", indication.transmethod, ", stack ",
             indication.stack, ", handler ", indication.eventhandler);

  const auto handler = findHandler(table->handlers, indication.eventhandler.value_or(""));
  bool matched = false;
  for (auto* target : assoc.listTransactions()) {
    if (handler == nullptr || !indication.isFor(*target)) continue;
    inject(assoc, *target, handler, indication);
    matched = true;
  }
  return matched ? result(assoc, transaction, 0) : result(assoc, transaction, kNoSuchTransaction);
}

}  // namespace pal
