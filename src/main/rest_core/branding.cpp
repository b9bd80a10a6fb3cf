#include "main/rest_core/branding.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

int queryBrandingResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (const auto refusal = bareRefusalOf(response)) return result(assoc, transaction, *refusal);
  const auto answer = newAnswer();
  answer.appendChildrenOf(payloadOf(response));
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryBranding(Association& assoc, Transaction& transaction, const Element& parameters) {
  auto client_type = parameters.getChildText("clientType");
  auto token = parameters.getChildText("meetingToken");
  auto enterprise = parameters.getChildText("enterpriseId");
  if (const auto own_token = assoc.getChildText("identification", "meetingToken")) {
    client_type = client_type.value_or("PLENVO");
    token = token.value_or(*own_token);
  } else if (const auto own_enterprise = memberText(assoc.getChild("user"), "enterpriseId")) {
    client_type = client_type.value_or("TRESKO");
    enterprise = enterprise.value_or(*own_enterprise);
  }
  if (!token && !enterprise) return result(assoc, transaction, kMandatoryParameterMissing);

  Path path("branding/client");
  path.query(token ? "searchString" : "enterprise", token ? token : enterprise).query("clientType", client_type);
  return fetch(assoc, transaction, path, queryBrandingResponse);
}

}  // namespace pal::velmor_ostrel
