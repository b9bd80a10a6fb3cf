/*
 * Keeps one entry per call id in the association's `calls` list. Reports are copied in under their
 * call id, and the look-ups go through getCallInfo, which gives an empty element when there is no
 * id. An ended call's entry is replaced, not removed, which lets late events still find its
 * device.
 */
#include "csta/call_store.hpp"

#include "csta/addresses.hpp"
#include "csta/elements.hpp"
#include "csta/section.hpp"
#include "main/dialling/settings.hpp"

namespace pal::sipcsta {
namespace {

std::string ownDevice(const Association& assoc) {
  const auto identification = assoc.getChild("identification");
  // Without a MainNumber the username serves, and without that "anonymous".
  const auto user = get_text_from_sections({assoc.getChild("provisioning"), identification}, "MainNumber",
                                           identification.getChildText("username").value_or("anonymous"));
  return normalizeDeviceURI(assoc, concat(user, '@', accountDomain(assoc)));
}

}  // namespace

void storeCallID(const Association& assoc, const Element& element, TextView direction) {
  const auto call_id = filledText(element, "callID");
  if (!call_id) return;
  const auto entry = element.cloneElement(*call_id);
  entry.replaceText("callDirection", direction);
  storeInList(assoc, "calls", entry);
}

Element getCallInfo(const Association& assoc, TextView call_id) {
  return call_id ? findInList(assoc, "calls", *call_id) : Element();
}

std::string getDeviceId(const Association& assoc, TextView call_id) {
  const auto device = getCallInfo(assoc, call_id).getChildText("deviceID");
  if (!device) return ownDevice(assoc);
  assoc.debug("deviceID from callid ", call_id, ": ", device);
  return *device;
}

void restoreDeviceID(const Association& assoc, const Element& report) {
  const auto call_id = report.getChildText("callID");
  if (!call_id) return;
  // A call without entry yields the user's own device, which then replaces whatever the report
  // named.
  const auto device = getDeviceId(assoc, call_id);
  if (report.getChildText("deviceID") == device) return;
  report.replaceText("deviceID", device);
  assoc.debug("restored deviceID ", device);
}

void invalidateCallInfo(const Association& assoc, TextView call_id) {
  const auto entry = getCallInfo(assoc, call_id);
  if (!entry) return;
  // Stored under the same id, so it takes the old entry's place; direction and the rest are gone.
  storeInList(assoc, "calls", newElement(*call_id, {newElement("formerCallID", *call_id), entry.getChild("deviceID")}));
}

bool checkEventCallid(const Association& assoc, const Element& event, TextView call_id) {
  bool matches = false;
  // Children without a `callID` are passed over, and the search ends at the first match.
  for (auto child = event.getFirstChild(); child && !matches; child = child.getNextChild()) {
    const auto named = child.getChildText("callID");
    matches = sameText(named, call_id);
    if (named) assoc.debug(matches ? "callid match " : "callid mismatch ", named, ", ", call_id);
  }
  return matches;
}

}  // namespace pal::sipcsta
