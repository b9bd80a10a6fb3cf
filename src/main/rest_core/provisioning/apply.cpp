#include "main/rest_core/provisioning/apply.hpp"

#include "main/dialling/canonical.hpp"
#include "main/dialling/uri.hpp"
#include "main/dialling/url.hpp"
#include "main/rest_core/provisioning/dns_discovery.hpp"
#include "main/rest_core/provisioning/key_map.hpp"
#include "main/rest_core/rest_urls.hpp"

namespace pal::velmor_ostrel {
namespace {

// A server that has no host to name sends an empty text or a placeholder of one character.
Text hostName(Text text) { return longerThan(text, 1) ? std::move(text) : std::nullopt; }

void setIfSectionExists(const Association& assoc, std::string_view section, std::string_view key, TextView text) {
  if (const auto parent = assoc.getChild(section)) parent.replaceText(key, text);
}

void deriveBusinessPhone(Association& assoc, const Element& provisioning) {
  const auto main_number = provisioning.getChild("MainNumber").textView();
  const auto user = assoc.getChild("user");
  if (!user || main_number.size() < 6) return;
  user.replaceText("businessPhone", withPlus(main_number));
  assoc.makePersistent("user");
}

void deriveDomainName(const Association& assoc, const Element& provisioning) {
  const auto name = domainOf(provisioning.getChild("SIPURI").textView());
  if (name.empty()) return;
  assoc.info("domainName from SIPURI: ", name);
  provisioning.replaceText("domainName", name);
}

void deriveSipCredentials(const Association& assoc, const Element& provisioning) {
  const auto identification = assoc.getChild("identification");
  if (!identification) return;
  if (const auto uri = provisioning.getChild("SIPURI").textView(); !uri.empty()) {
    identification.replaceText("authname", before(uri, "@"));
  }

  const auto device = identification.getChildText("device");
  const auto device_uri = provisioning.getChildText(concat("SIPURI_", device));
  const auto device_password = provisioning.getChildText(concat("PWD_", device));
  if (!device || !device_uri || !device_password) return;
  identification.replaceText("authname", before(*device_uri, "@"));
  identification.replaceText("authpassword", device_password);
}

// Without an outbound proxy, the host for secure SIP serves as one.
Text chooseProxyHost(const Association& assoc, const Element& provisioning) {
  if (auto host = hostName(provisioning.getChildText("OUTBOUND_PROXY_HOST"))) {
    assoc.info("SIP proxy is OUTBOUND_PROXY_HOST ", host);
    return host;
  }
  auto host = hostName(provisioning.getChildText("SIPS_HOST"));
  if (!host) {
    assoc.info("provisioning names no SIP proxy host");
    return std::nullopt;
  }
  assoc.info("SIP proxy is SIPS_HOST ", host);
  const auto port = provisioning.getChildText("SIPS_PORT");
  setIfSectionExists(assoc, "server", "sipProxy", host);
  setIfSectionExists(assoc, "server", "sipProxyTransport", "tls");
  setIfSectionExists(assoc, "server", "sipProxyPort", port);
  setIfSectionExists(assoc, "domain", "sip_proxy_host", host);
  setIfSectionExists(assoc, "domain", "sip_proxy_port", port);
  return host;
}

void adaptProxySrvName(const Association& assoc) {
  if (const auto name = assoc.getChild("server", "sipProxySRV")) {
    name.setText(srvNameForTransport(assoc, name.textView()));
  }
}

void discoverRestServer(Association& assoc, Transaction& transaction, const Element& url, std::string_view key) {
  if (url.textView().size() <= 5) return;
  const auto host = hostName(split_url(url.textView()).host);
  setIfSectionExists(assoc, "server", key, host);
  lookUp(assoc, transaction, host);
}

void discoverServers(Association& assoc, Transaction& transaction, const Element& provisioning, TextView proxy_host) {
  if (const auto name_server = hostName(provisioning.getChildText("NAMESERVER"))) {
    const auto request = DnsResolver::newRequest();
    request.appendText("name", name_server);
    assoc.gateway().addDnsServer(transaction, request);
  }
  discoverRestServer(assoc, transaction, provisioning.getChild("PROVISIONING_URL"), "restServer");
  discoverRestServer(assoc, transaction, provisioning.getChild("PROVISIONING_URL_2"), "restServer2");
  lookUp(assoc, transaction, hostName(assoc.getChildText("server", "sipProxyNAPTR")), kNaptr);
  lookUp(assoc, transaction, hostName(assoc.getChildText("server", "sipProxySRV")), kSrv);
  lookUp(assoc, transaction, proxy_host);
  for (const auto* key : {"SIPS_HOST", "CSTA_GATEWAY_HOST"}) {
    if (const auto host = hostName(provisioning.getChildText(key)); !sameText(host, proxy_host)) {
      lookUp(assoc, transaction, host);
    }
  }
}

Text resolvedAddress(const Association& assoc, TextView host) {
  if (!host) return std::nullopt;
  auto address = assoc.gateway().resolve(*host);
  if (!nonEmpty(address) || address == *host) return std::nullopt;
  assoc.info("resolved ", host, " to ", address);
  return address;
}

void resolveServers(const Association& assoc, const Element& provisioning, TextView proxy_host) {
  const auto gateway = resolvedAddress(assoc, hostName(provisioning.getChildText("CSTA_GATEWAY_HOST")));
  setIfSectionExists(assoc, "server", "cstaServer", gateway);
  const auto proxy = resolvedAddress(assoc, proxy_host);
  setIfSectionExists(assoc, "server", "sipProxy", proxy);
  setIfSectionExists(assoc, "domain", "sip_proxy_host", proxy);
}

}  // namespace

void applyProvisioningResponse(Association& assoc, Transaction& transaction) {
  const auto provisioning = assoc.getChild("provisioning");
  if (!provisioning) return;

  copyProvisioningKeys(assoc, provisioning);
  normalizeRestURLs(assoc);
  deriveBusinessPhone(assoc, provisioning);
  deriveDomainName(assoc, provisioning);
  deriveSipCredentials(assoc, provisioning);
  const auto proxy_host = chooseProxyHost(assoc, provisioning);
  adaptProxySrvName(assoc);

  if (assoc.gateway().has(Engine::dns_resolver)) {
    discoverServers(assoc, transaction, provisioning, proxy_host);
  } else {
    resolveServers(assoc, provisioning, proxy_host);
  }
  for (const auto* section : {"identification", "server", "prefixes"}) {
    if (assoc.hasChild(section)) assoc.makePersistent(section);
  }
}

}  // namespace pal::velmor_ostrel
