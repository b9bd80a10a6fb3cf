/*
 * Looks codes up under the association's featureCodes, and leaves it to the caller to look again
 * after asking for a fetch.
 */
#include "voip/subscriptions/feature_codes.hpp"

#include "main/core/stacks.hpp"

namespace pal::pjsip {

Text featureCode(const Association& assoc, std::string_view feature) {
  const auto code = assoc.getChildText("featureCodes", feature);
  return nonEmpty(code) ? code : std::nullopt;
}

void fetchFeatureCodes(Association& assoc, Transaction& monitor) {
  if (const auto* rest = stacks(assoc).rest) rest->getFeatureCodes(assoc, monitor);
}

}  // namespace pal::pjsip
