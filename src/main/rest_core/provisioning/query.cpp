/*
 * Asks the server for the provisioning and turns the listed names and values into the
 * association's provisioning section. The client operation sends the request and handles its
 * answer here; another caller can pass its own handler and use takeProvisioning for the same
 * storing and applying.
 */
#include "main/rest_core/provisioning/query.hpp"

#include <algorithm>

#include "main/core/defaults.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/provisioning/apply.hpp"
#include "main/rest_core/provisioning/supplements.hpp"
#include "main/rest_core/rest_urls.hpp"

namespace pal::velmor_ostrel {
namespace {

// Makes a received name usable as an element name: " SIP URI/1 " becomes "SIP_URI_1", while dots,
// plus signs and hyphens stay.
std::string cleanedKey(std::string_view name) {
  std::string key(trim(name));
  std::ranges::replace_if(key, [](char c) { return !isLetterOrDigit(c) && c != '.' && c != '+' && c != '-'; }, '_');
  return key;
}

int queryProvisioningResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto provisioning = takeProvisioning(assoc, transaction, response);
  // A resumed request takes over the transaction, so no result is given here. The provisioning has
  // been taken before that and is already in force for it.
  if (resumeParkedRequest(assoc, transaction)) return 0;
  if (const auto refusal = bareRefusalOf(response)) return result(assoc, transaction, *refusal);
  const auto answer = newAnswer({provisioning});
  // The supplements read the association's settings, so they come after takeProvisioning has
  // applied the new keys.
  supplement_provisioning(assoc, answer);
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int requestProvisioning(Association& assoc, Transaction& transaction, Handler on_response) {
  if (!assoc.gateway().has(Engine::velmor_ostrel) || !hasPlausibleRestServer(assoc)) return kNotSent;
  normalizeRestURLs(assoc);
  const auto configured = assoc.getChild("server", "restProvisioningPath");
  Path path(configured ? configured.textView() : kDefaultProvisioningPath);
  path.query("udi", assoc.getChildText("identification", "devicehash"));
  return requestResource(assoc, transaction, path, on_response);
}

Element takeProvisioning(Association& assoc, Transaction& transaction, const Element& response) {
  auto provisioning = newElement("provisioning");
  const auto items = payloadOf(response);
  if (!items) return provisioning;

  for (const auto& item : items.children()) {
    if (const auto name = item.getChildText("name")) {
      provisioning.appendText(cleanedKey(*name), item.getChildText("value"));
    }
  }
  // The section must be in place before it is applied, because applyProvisioningResponse reads it
  // from the association.
  assoc.replaceChild(provisioning);
  applyProvisioningResponse(assoc, transaction);
  assoc.makePersistent("provisioning");
  return provisioning;
}

int queryProvisioning(Association& assoc, Transaction& transaction, const Element&) {
  const int code = requestProvisioning(assoc, transaction, queryProvisioningResponse);
  // No answer will arrive for an unsent request, so the error is reported at once.
  if (code == kNotSent) result(assoc, transaction, notSentError(transaction));
  return code;
}

}  // namespace pal::velmor_ostrel
