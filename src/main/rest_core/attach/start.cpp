#include "main/rest_core/attach/start.hpp"

#include "main/core/shared_fields.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/attach/sequence.hpp"
#include "main/rest_core/credentials.hpp"
#include "main/rest_core/provisioning/apply.hpp"
#include "main/rest_core/rest_urls.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kQuickAnswerDelay = 100ms;

void useProvisioningEarly(Association& assoc, Transaction& transaction, const Element& provisioning) {
  assoc.replaceChild(provisioning).setAttr(kPreliminaryProvisioning, "true");
  applyProvisioningResponse(assoc, transaction);
  applyPre76UserAgent(assoc);
  assoc.makePersistent("provisioning");
  transaction.fields<EarlyUse>().readyForEarlyUse = true;
}

// The user's token is exchanged for a new one, and is the request's only credential.
Element exchangeOf(std::string_view user_token) {
  auto parameters = newElement("parameters", {newElement("noExtraAuth", "true")});
  if (user_token.size() > 15) parameters.appendText("oldToken", user_token);
  return parameters;
}

int quickAttachMissingTokenAnswer(Association& assoc, Transaction& transaction, const Element&) {
  return result(assoc, transaction, 0, buildFreshAttachAnswer(assoc, transaction, "No access token"));
}

}  // namespace

int attach_stack(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto early_provisioning = parameters.getChild("provisioning");
  if (early_provisioning) useProvisioningEarly(assoc, transaction, early_provisioning);

  const auto access_token = parameters.getChildText("identification", "accessToken");
  const auto expiry = parameters.getChildText("identification", "accessTokenExpires");
  const bool token_comes_later = early_provisioning && (access_token || expiry);
  const bool has_server = longerThan(assoc.getChildText("server", "restServer"), 2);
  if (!has_server && !token_comes_later) {
    assoc.warn(kNoRestServerWarning);
    return result(assoc, transaction, 0, buildFreshAttachAnswer(assoc, transaction));
  }

  normalizeRestURLs(assoc);
  if (has_server && access_token && isValidAccessToken(assoc, access_token, expiry)) {
    storeAccessToken(assoc, *access_token, expiry);
    return attachWithTokenFirst(assoc, transaction, parameters);
  }
  if (const auto user_token = parameters.getChildText("identification", "userAuthToken"); has_server && user_token) {
    return attachWithTokenFirst(assoc, transaction, exchangeOf(*user_token));
  }
  if (token_comes_later) {
    transaction.on_timer = quickAttachMissingTokenAnswer;
    transaction.restartTimer(kQuickAnswerDelay);
    return 0;
  }
  const int code = attachWithProvisioningFirst(assoc, transaction);
  // Early use has turned any failure on this road into the result 0.
  return early_provisioning && code < 0 ? 0 : code;
}

}  // namespace pal::velmor_ostrel
