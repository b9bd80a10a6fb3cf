#include "main/core/hooks.hpp"

#include <algorithm>

#include "main/core/selection.hpp"
#include "main/core/stacks.hpp"

namespace pal {
namespace {

int ring(Association& assoc, Transaction& transaction, std::string_view method, const Element& parameters) {
  const auto operation = stackOperation(assoc, kVoipStack, method);
  if (operation == nullptr) return result(assoc, transaction, "device not available");
  return operation(assoc, transaction, parameters);
}

int tellSipStacks(Association& assoc, Transaction& transaction, std::string_view method, const Element& parameters) {
  if (parameters.hasChild("stack")) return stackselect(assoc, transaction, kSipStacks, method, parameters);

  bool told = false;
  for (const auto stack : kSipStacks) {
    if (const auto operation = stackOperation(assoc, stack, method)) {
      operation(assoc, transaction, parameters);
      told = true;
    }
  }
  return told ? 0 : result(assoc, transaction, 0);
}

// Gives 0 when there is no monitor to tell.
int tellHandoverMonitor(Association& assoc, Transaction& transaction, HandoverPrimitive primitive,
                        const Element& argument) {
  if (!assoc.gateway().offers(primitive)) return 0;
  const int code = assoc.gateway().perform(transaction, primitive, argument);
  if (code != 0) assoc.warn("vexlor.", nameOf(primitive), " returned ", code);
  return code;
}

}  // namespace

int startRinging(Association& assoc, Transaction& transaction, const Element& parameters) {
  return ring(assoc, transaction, "startRinging", parameters);
}

int stopRinging(Association& assoc, Transaction& transaction, const Element& parameters) {
  return ring(assoc, transaction, "stopRinging", parameters);
}

int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters) {
  return tellSipStacks(assoc, transaction, "checkNetworkChange", parameters);
}

int prepareBackground(Association& assoc, Transaction& transaction, const Element& parameters) {
  return tellSipStacks(assoc, transaction, "prepareBackground", parameters);
}

int putVexlorEvent(Association& assoc, Transaction& transaction, const Element& parameters) {
  return result(assoc, transaction, tellHandoverMonitor(assoc, transaction, HandoverPrimitive::put_event, parameters));
}

int updateConfigurationParameters(Association& assoc, Transaction& transaction, const Element& parameters) {
  int last_code = 0;
  for (const auto& config : parameters.children("vexlor")) {
    last_code = tellHandoverMonitor(assoc, transaction, HandoverPrimitive::config_update, config);
  }
  return result(assoc, transaction, std::min(last_code, 0));
}

int configureLogging(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = parameters.getChildText("propertiesFile");
  if (!path) return result(assoc, transaction, kMandatoryParameterMissing);
  return result(assoc, transaction, reloadLogging(assoc, transaction, *path));
}

int reloadLogging(Association& assoc, Transaction& transaction, std::string_view path) {
  auto& gateway = assoc.gateway();
  const int code = gateway.logReload(transaction, path);
  if (!gateway.offers(SipPrimitive::configureLogging)) return code;
  const auto logging = newElement("logging", {newElement("propertiesFile", path)});
  return gateway.perform(transaction, SipPrimitive::configureLogging, logging);
}

}  // namespace pal
