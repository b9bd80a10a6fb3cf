#include "rest/features/feature_codes.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

bool askedByClient(const Transaction& transaction) { return transaction.method == "getFeatureCodes"; }

// Stores the codes, and returns the client's answer.
Element parseUserFeatureCodes(Association& assoc, const Element& response) {
  const auto store = assoc.ensureChild("featureCodes");
  auto answer = newAnswer();
  for (const auto& item : response.getChild("result").children()) {
    if (item.getName() != "featureCodes" && item.getName() != "result_element") continue;
    auto name = unlessNull(item.getChild("featureName")).getText();
    const auto code =
        firstPresent(unlessNull(item.getChild("featureCode")), unlessNull(item.getChild("code"))).getText();
    if (!name || !code) continue;
    if (name == "CENTRAL_DND") name = "CENTRALDND";
    store.replaceText(*name, code);
    answer.appendChild(
        newElement("featureCodes", {newElement("featureName", *name), newElement("featureCode", *code)}));
  }
  assoc.makePersistent("featureCodes");
  return answer;
}

int getFeatureCodesRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = succeeded(response) ? parseUserFeatureCodes(assoc, response) : Element();
  if (!askedByClient(transaction)) return 0;
  return answer ? result(assoc, transaction, 0, answer) : result(assoc, transaction, resultCodeOf(response));
}

}  // namespace

int getFeatureCodesRest(Association& assoc, Transaction& transaction, const Element&) {
  const auto domain = firstPresent(assoc.getChildText("user", "domainId"), assoc.getChildText("domain", "domainName"),
                                   assoc.getChildText("identification", "domain"));
  const auto path = Path("domain").segment(domain).fixed("featCode");
  if (!path.complete() && !askedByClient(transaction)) return kNotSent;
  return fetch(assoc, transaction, path, getFeatureCodesRestResponse);
}

}  // namespace pal::velmor_ostrel
