#include "main/rest_core/attach/guest_account.hpp"

#include "main/core/stacks.hpp"
#include "main/dialling/uri.hpp"
#include "main/dialling/url.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/provisioning/apply.hpp"

namespace pal::velmor_ostrel {

void GuestAccount::setCredentials(std::string_view sip_uri, std::string_view password,
                                  std::string_view main_number) const {
  provisioning.appendText("SIPURI", sip_uri);
  provisioning.appendText("PWD", password);
  provisioning.appendText("MainNumber", main_number);
  user.appendText("sipUri", sip_uri);
}

void GuestAccount::setProxy(std::string_view websocket_url) const {
  const auto url = split_url(websocket_url);
  provisioning.appendText("OUTBOUND_PROXY_HOST", url.host);
  provisioning.appendText("OUTBOUND_PROXY_PORT", url.port);
  provisioning.appendText("OUTBOUND_PROXY_TRANSPORT", url.scheme);
  provisioning.appendText("OUTBOUND_PROXY_WSS_URL", websocket_url);
}

void GuestAccount::setDestination(std::string_view destination, std::string_view sip_uri) const {
  const bool has_scheme = destination.starts_with("sip:") || destination.starts_with("sips:");
  const auto at_domain = contains(destination, "@") ? "" : concat('@', domainOf(sip_uri));
  details.replaceText("destinationUri", concat(has_scheme ? "" : "sip:", destination, at_domain));
}

Element installGuestAccount(Association& assoc, Transaction& transaction, const GuestAccount& account) {
  const auto proxy_url = account.provisioning.getChildText("OUTBOUND_PROXY_WSS_URL");
  const auto available = newElement("availableStacks");
  if (proxy_url && account.provisioning.hasChild("SIPURI")) available.appendText("stack", kVoipStack);

  for (const auto& section : {account.user, account.provisioning, account.details, available}) {
    assoc.replaceChild(section);
  }
  applyProvisioningResponse(assoc, transaction);
  if (const auto server = assoc.getChild("server")) server.replaceText("sipProxyUrl", proxy_url);

  auto answer = buildAttachAnswer(assoc, transaction);
  answer.replaceChild(account.details);
  return answer;
}

}  // namespace pal::velmor_ostrel
