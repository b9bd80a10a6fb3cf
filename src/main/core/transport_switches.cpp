#include "main/core/transport_switches.hpp"

#include <algorithm>

#include "main/core/selection.hpp"
#include "main/core/stacks.hpp"

namespace pal {
namespace {

constexpr std::string_view kUseSrtp = "UseSrtp";

// Merges the settings into the server's child `group`, and returns that child.
Element storeSettings(Association& assoc, std::string_view group, const Element& settings,
                      std::initializer_list<std::string_view> left_out) {
  auto stored = assoc.getChild("server", group);
  if (!stored) {
    stored = assoc.getChild("server").appendChild(newElement(group));
    assoc.makePersistent("server");
  }
  for (const auto& setting : settings.children()) {
    if (std::ranges::count(left_out, setting.getName()) == 0) stored.replaceChild(setting);
  }
  assoc.makePersistent("server", group);
  return stored;
}

// The account takes SRTP from the stored settings whenever it is built, so there is nothing to apply.
void storeSrtpSwitch(Association& assoc, const Element& parameters) {
  if (const auto use_srtp = parameters.getChild(kUseSrtp)) {
    storeSettings(assoc, "srtp", newElement("srtp", {use_srtp}), {});
  }
}

}  // namespace

int enableTLS(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!assoc.hasChild("server")) return result(assoc, transaction, kNoServerAddresses);
  const auto tls = storeSettings(assoc, "tls", parameters, {"stack", kUseSrtp});
  const bool active = voipActive(assoc);
  const int code = active ? stacks(assoc).voip->enableTLS(assoc, transaction, tls) : 0;
  storeSrtpSwitch(assoc, parameters);
  return active ? code : result(assoc, transaction, 0);
}

int disableTLS(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto server = assoc.getChild("server");
  if (!server && parameters.hasChild(kUseSrtp)) return result(assoc, transaction, kNoServerAddresses);
  storeSrtpSwitch(assoc, parameters);
  const auto tls = server.removeChild("tls");
  if (tls && voipActive(assoc)) return stacks(assoc).voip->disableTLS(assoc, transaction, tls);
  return result(assoc, transaction, 0);
}

int setSRTP(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!assoc.hasChild("server")) return result(assoc, transaction, kNoServerAddresses);
  storeSettings(assoc, "srtp", parameters, {"stack"});
  if (voipActive(assoc)) return stacks(assoc).voip->setSRTP(assoc, transaction, parameters);
  return result(assoc, transaction, 0);
}

int switchTransport(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto transport = parameters.getChildText("sipTransport");
  if (!transport || !equalsIgnoreCase(parameters.getChildText("stack"), kVoipStack)) {
    return result(assoc, transaction, 0);
  }
  const auto server = assoc.getChild("server");
  if (!server) return result(assoc, transaction, kNoServerAddresses);
  for (const std::string_view key : {"sipTransport", "sipProxyAddress", "sipProxyPort"}) {
    server.replaceChild(parameters.getChild(key));
  }

  if (equalsIgnoreCase(transport, "tls")) return enableTLS(assoc, transaction, parameters);
  if (server.hasChild("tls")) return disableTLS(assoc, transaction, parameters);
  if (voipActive(assoc)) return stacks(assoc).voip->disableTLS(assoc, transaction, parameters);
  return result(assoc, transaction, 0);
}

}  // namespace pal
