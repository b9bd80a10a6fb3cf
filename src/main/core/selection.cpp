#include "main/core/selection.hpp"

#include "main/core/stacks.hpp"

namespace pal {
namespace {

bool namesRestServer(const Element& server) {
  return longerThan(server.getChildText("restServer"), 6) || longerThan(server.getChildText("restServerUrl"), 6);
}

// A SIP server is given by the key itself, or by its SRV or NAPTR form.
bool namesSipServer(const Element& server, std::string_view key) {
  return longerThan(server.getChildText(key), 2) || longerThan(server.getChildText(concat(key, "SRV")), 6) ||
         longerThan(server.getChildText(concat(key, "NAPTR")), 6);
}

// Unlike detection, selection takes any text as an address. The stack must be present.
bool isUsable(const Association& assoc, std::string_view stack) {
  const auto server = assoc.getChild("server");
  if (stack == kVoipStack) return server.hasAnyChild({"sipProxy", "sipProxySRV", "sipProxyNAPTR"}) && voipActive(assoc);
  if (stack == kCstaStack) {
    return server.hasAnyChild({"cstaServer", "cstaServerSRV", "cstaServerNAPTR"}) && assoc.gateway().cstaActive();
  }
  return server.hasAnyChild({"soapServer", "restServer", "restServerUrl"}) ||
         assoc.hasChild("identification", "plenvoToken");
}

void listStackFeatures(Association& assoc, Transaction& transaction, std::string_view stack, const Element& list) {
  const auto& present = stacks(assoc);
  if (stack == kRestStack && present.rest != nullptr) present.rest->listRestFeatures(assoc, list);
  if (stack == kVoipStack && present.voip != nullptr) present.voip->listFeatures(assoc, transaction, list);
}

}  // namespace

void stackdetect(Association& assoc) {
  const auto& present = stacks(assoc);
  const auto server = assoc.getChild("server");
  const auto available = newElement("availableStacks");
  if (present.rest_table != nullptr && assoc.gateway().has(Engine::velmor_ostrel) && namesRestServer(server)) {
    available.appendText("stack", kRestStack);
  }
  if (present.csta_table != nullptr && namesSipServer(server, "cstaServer")) available.appendText("stack", kCstaStack);
  if (present.voip_table != nullptr && namesSipServer(server, "sipProxy")) available.appendText("stack", kVoipStack);
  assoc.storeSection(available);
}

int stackselect(Association& assoc, Transaction& transaction, std::span<const std::string_view> preference,
                std::string_view method, const Element& parameters) {
  if (const auto named = parameters.getChildText("stack")) {
    const auto operation = stackOperation(assoc, *named, method);
    if (operation == nullptr) return result(assoc, transaction, "Selected stack not available");
    return operation(assoc, transaction, parameters);
  }
  if (!assoc.hasChild("server")) return result(assoc, transaction, kNoServerAddresses);

  for (const auto stack : preference) {
    const auto operation = stackOperation(assoc, stack, method);
    if (operation != nullptr && isUsable(assoc, stack)) return operation(assoc, transaction, parameters);
  }
  return result(assoc, transaction, kNoUsableStack);
}

int listFeatures(Association& assoc, Transaction& transaction, const Element& list) {
  int listed = 0;
  for (const auto& stack : assoc.getChild("availableStacks").children()) {
    const auto features = newElement(stack.textView());
    listStackFeatures(assoc, transaction, stack.textView(), features);
    if (!features.hasChildren()) continue;
    list.replaceChild(features);
    ++listed;
  }
  return listed;
}

}  // namespace pal
