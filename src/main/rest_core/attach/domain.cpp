#include "main/rest_core/attach/domain.hpp"

#include "main/dialling/canonical.hpp"
#include "main/rest_core/attach/gateways.hpp"
#include "main/rest_core/attach/sequence.hpp"
#include "main/rest_core/http_error.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/provisioning/apply.hpp"

namespace pal::velmor_ostrel {
namespace {

// The first number of that service which is only internal, else its first public one.
Text serviceNumber(const Element& service_users, std::string_view service) {
  Text public_number;
  for (const auto& user : service_users.children()) {
    if (!contains(user.getName(), "serviceUser")) continue;
    for (const auto& number : user.getChild("phoneNumbers").children()) {
      if (!contains(number.getName(), "phoneNumber")) break;
      if (number.getChildText("serviceType") != service) continue;
      const auto e164 = memberText(number, "e164");
      if (auto internal = memberText(number, "internal"); internal && !e164) return internal;
      if (e164 && !public_number) public_number = withPlus(*e164);
    }
  }
  return public_number;
}

Element domainSection(const Association& assoc, const Element& record) {
  auto domain = newElement("domain");
  const auto copyEither = [&](std::string_view name, std::string_view other_name) {
    domain.appendChild(firstPresent(unlessNull(record.getChild(name)), record.getChild(other_name)).cloneElement(name));
  };
  domain.appendCopies(record, {"id"});
  copyEither("domainName", "name");
  domain.appendCopies(record, {"description", "mobileOfficeGatewayId", "accessCode", "internationalPrefix",
                               "nationalPrefix", "normalizationDigitCount", "sitePrefix"});
  copyEither("useOwnPrefix", "isUseOwnPrefix");
  domain.appendCopies(record, {"mobileOfficeCallThroughNumber", "fallbackNumberNotReachable", "ucHost", "ucGateway"});
  domain.appendText("recordingNumber", serviceNumber(record.getChild("serviceUsers"), "CALL_REC"));
  domain.appendText("voicemailNumber", serviceNumber(record.getChild("serviceUsers"), "VOICE_MAIL"));
  domain.appendChild(assoc.getChild("user", "handoverNumber"));
  return domain;
}

TextView stillUnknown(const Association& assoc) {
  if (!assoc.hasChild("prefixes", "countryCode")) return "No countryCode derived from provisioning";
  if (!memberText(assoc.getChild("user"), "businessPhone")) return "No businessPhone derived from provisioning";
  return std::nullopt;
}

int queryDomainPropertiesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto record = payloadOf(response);
  if (!record) return HttpErrorResponse(assoc, transaction, newHttpError(failureOf(response)));
  const auto domain = assoc.storeSection(domainSection(assoc, record));
  applyProvisioningResponse(assoc, transaction);

  if (const auto gap = stillUnknown(assoc)) {
    assoc.error(transaction.method, ": ", gap);
    return queryUserGateways(assoc, transaction);
  }
  return onPartialAttachResult(assoc, transaction, domain);
}

}  // namespace

int queryDomainProperties(Association& assoc, Transaction& transaction, std::string_view id) {
  return requestResource(assoc, transaction, Path("domain").segment(id), queryDomainPropertiesResponse);
}

}  // namespace pal::velmor_ostrel
