#include "main/rest_core/attach/web_widget.hpp"

#include "main/dialling/url.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/attach/guest_account.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/rest_urls.hpp"
#include "main/rest_core/server_numbers.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kWidgetApplication = "c2d48f09-5a1e-4e76-b3c8-6f91a0e5d27b";

int failWidgetAttach(Association& assoc, Transaction& transaction, std::string_view code) {
  return result(assoc, transaction, code, buildAttachAnswer(assoc, transaction));
}

void addDevice(const GuestAccount& account, const Element& device) {
  if (!device) return;
  const auto shown = device.cloneElement();
  shown.replaceText("plainPassword", "");
  account.details.replaceChild(shown);
  account.user.appendChild(newElement("devices", {shown}));
  account.user.appendText("id", memberText(device, "userId"));
}

void addDiallingCodes(const GuestAccount& account, std::string_view outgoing_number) {
  const auto codes = slashedCodesOf(outgoing_number);
  if (!codes.countryCode) return;
  account.provisioning.appendText("NORMALIZE_CC", codes.countryCode);
  account.provisioning.appendText("NORMALIZE_AC", codes.areaCode);
}

void addSipAccount(Association& assoc, const GuestAccount& account, const Element& widget) {
  const auto device = widget.getChild("device");
  const auto uri = memberText(device, "sipUri");
  if (!uri) return;
  account.setDestination(widget.getChild("dialNumber").textView(), *uri);
  if (const auto password = memberText(device, "plainPassword")) {
    account.setCredentials(*uri, *password, concat("WW-", assoc.newUuid()));
    if (const auto identification = assoc.getChild("identification")) identification.replaceText("webWidgetUri", uri);
  }
}

void addProxies(const GuestAccount& account, const Element& widget) {
  if (const auto url = firstPresent(memberText(widget, "sipProxyWsUrl"), memberText(widget, "webSocketAddress"))) {
    account.setProxy(*url);
  }
  if (const auto url =
          firstPresent(memberText(widget, "backupSipProxyWsUrl"), memberText(widget, "backupWebSocketAddress"))) {
    const auto parts = split_url(*url);
    account.provisioning.appendText("OUTBOUND_PROXY_HOST_2", parts.host);
    account.provisioning.appendText("OUTBOUND_PROXY_PORT_2", parts.port);
    account.provisioning.appendText("OUTBOUND_PROXY_WSS_URL_2", url);
  }
}

int attachWebWidgetResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto widget = payloadOf(response);
  if (!memberText(widget, "dialNumber")) return failWidgetAttach(assoc, transaction, "ENOENT: No webWidget device");

  const GuestAccount account{.details = widget.cloneElement("webWidget")};
  addDevice(account, unlessNull(widget.getChild("device")));
  addDiallingCodes(account, widget.getChild("outgoingNumber").textView());
  addSipAccount(assoc, account, widget);
  addProxies(account, widget);
  return result(assoc, transaction, 0, installGuestAccount(assoc, transaction, account));
}

int attachWebWidgetErrorResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto status = response.getChildText("status");
  if (!status) {
    assoc.error("No status in provisioning error response");
    return failWidgetAttach(assoc, transaction, "WebWidget attach error");
  }
  return failWidgetAttach(assoc, transaction, status->starts_with("401") ? "USER_AUTHENTICATION_ERROR" : *status);
}

}  // namespace

int attach_webwidget(Association& assoc, Transaction& transaction) {
  const auto identification = assoc.getChild("identification");
  const auto id = identification.getChildText("webWidgetId");
  const auto token = identification.getChildText("webWidgetToken");
  assoc.debug("attach_webwidget: widget ", id, " at ", assoc.getChildText("server", "restServer"));
  if (!id || !token || !hasPlausibleRestServer(assoc)) {
    assoc.warn(kNoRestServerWarning);
    return failWidgetAttach(assoc, transaction, kMandatoryParameterMissing);
  }

  normalizeRestURLs(assoc);
  const auto request = rest_request(assoc, Method::Get, Path("webWidget").segment(id).query("device", "true"));
  const auto application = identification.getChildText("application").value_or(std::string(kWidgetApplication));
  replaceHeader(request, StandardHeader::Application, concat("X-Ostrel-Application: ", application));
  replaceHeader(request, StandardHeader::RequestId, concat("Authorization: Bearer ", token));
  transaction.on_http_error = attachWebWidgetErrorResponse;
  return sendPlain(assoc, transaction, request, attachWebWidgetResponse);
}

}  // namespace pal::velmor_ostrel
