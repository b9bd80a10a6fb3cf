#include "main/rest_core/attach/start.hpp"

#include "main/core/shared_fields.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/provisioning/apply.hpp"

namespace pal::velmor_ostrel {
namespace {

void useProvisioningEarly(Association& assoc, Transaction& transaction, const Element& provisioning) {
  assoc.replaceChild(provisioning).setAttr("preliminary", "true");
  applyProvisioningResponse(assoc, transaction);
  applyPre76UserAgent(assoc);
  assoc.makePersistent("provisioning");
  transaction.fields<EarlyUse>().readyForEarlyUse = true;
}

}  // namespace

int attach_stack(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto provisioning = parameters.getChild("provisioning");
  if (provisioning) useProvisioningEarly(assoc, transaction, provisioning);
  assoc.warn("No REST server given -- generating answer");
  return result(assoc, transaction, 0, buildFreshAttachAnswer(assoc, transaction));
}

}  // namespace pal::velmor_ostrel
