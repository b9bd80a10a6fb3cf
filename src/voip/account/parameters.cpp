#include "voip/account/parameters.hpp"

#include "main/core/defaults.hpp"
#include "main/core/stacks.hpp"
#include "main/dialling/settings.hpp"
#include "voip/account/ice_servers.hpp"
#include "voip/account/route.hpp"

namespace pal::pjsip {
namespace {

std::string ownAddress(const Association& assoc, std::string_view domain) {
  if (const auto number = assoc.getChildText("provisioning", "MainNumber"); nonEmpty(number)) {
    return concat(number, '@', domain);
  }
  if (const auto uri = assoc.getChildText("identification", "sipUri"); longerThan(uri, 5)) return concat(uri);
  const auto username = assoc.getChildText("identification", "username");
  return username ? concat(username, '@', domain) : "";
}

std::string ownUri(const Association& assoc, std::string_view domain) {
  auto uri = concat("sip:", ownAddress(assoc, domain));
  const auto widget = assoc.getChildText("identification", "webWidgetUri");
  return widget ? concat(uri, ";widget=", before(*widget, "@")) : uri;
}

Element mediaLabel(const Association& assoc) {
  if (auto stored = assoc.getChild("identification", "mediaLabel")) return stored;
  const auto first = assoc.getChildText("user", "firstName");
  const auto last = assoc.getChildText("user", "lastName");
  return first || last ? newElement("mediaLabel", concat(first, first && last ? " " : "", last)) : Element();
}

std::string keepAliveInterval(const Element& provisioning) {
  if (!containsTrue(provisioning.getChildText("KEEP_ALIVE_ACTIVE"))) return "0";
  return provisioning.getChildText("KEEP_ALIVE_INTERVAL_SEC").value_or("60");
}

std::string linePrefix(const Element& identification) {
  if (const auto group = identification.getChildText("sharingGroup")) return *group + '!';
  if (const auto instance = identification.getChildText("sharingInstance")) return *instance + '-';
  return {};
}

std::string contactParameters(const Association& assoc, std::string_view transport) {
  const auto identification = assoc.getChild("identification");
  auto parameters = concat(";transport=", transport);
  if (const auto hash = identification.getChildText("devicehash")) {
    parameters += concat(";line=", linePrefix(identification), hash);
  }
  const auto direct_media = assoc.getChildText("collaboration", "directMedia");
  if (longerThan(iceSetting(assoc, "TURN_SERVER_URL"), 5) && direct_media && !startsFalse(direct_media)) {
    parameters += ";x-ts";
  }
  return parameters;
}

Element credentials(const Element& identification) {
  const auto pick = [&](std::string_view preferred, std::string_view name) {
    return newElement(name, firstPresent(identification.getChild(preferred), identification.getChild(name)).textView());
  };
  return newElement("cred_info",
                    {newElement("realm", "*"), pick("authname", "username"), pick("authpassword", "password")});
}

Element tlsSettings(const Element& server, const Element& identification) {
  const auto tls = newElement("tls");
  tls.appendChildrenOf(server.getChild("tls"));
  const auto proxy_certificate = server.getChildText("sipProxyCert");
  if (!tls.hasChild("VerifyServer") && proxy_certificate && !startsFalse(proxy_certificate)) {
    tls.appendText("VerifyServer", "true");
  }
  if (!tls.hasChild("ClientCertificates") && identification.hasChild("ClientCertificates")) {
    tls.appendCopies(identification, {"ClientCertificates", "ClientPrivateKey"});
    tls.getChild("ClientPrivateKey").markSecret();
  }
  return tls.hasChildren() || server.hasChild("tls") ? tls : Element();
}

Element srtpSettings(const Association& assoc, const ProxyRoute& route) {
  if (auto stored = assoc.getChild("server", "srtp")) return stored;
  if (!route.secure()) return {};

  const auto mode = assoc.getChildText("provisioning", "SIPS_SRTP_MODE");
  const bool disabled = startsWithAnyOf(mode, "FfIiDd0");
  if (disabled) {
    assoc.warn("SRTP disabled due to SIPS_SRTP_MODE ", mode);
  } else if (srtpModeEnables(mode)) {
    assoc.info("SRTP enabled due to SIPS_SRTP_MODE ", mode);
  } else {
    assoc.info("SRTP enabled due to transport ", route.transport);
  }
  return newElement("srtp", {newElement("UseSrtp", disabled ? "disabled" : "mandatory")});
}

std::optional<std::int64_t> rtpPort(TextView text) {
  return isDigits(text) && longerThan(text, 2) && !startsWith(text, "0") ? parseNumber(text) : std::nullopt;
}

void appendRtpPorts(const Association& assoc, const Element& account) {
  auto start = assoc.getChildText("provisioning", "RTP_MEDIA_PORT_START");
  auto end = assoc.getChildText("provisioning", "RTP_MEDIA_PORT_END");
  if (!start) {
    start = assoc.getChildText("rtp", "port_start");
    end = assoc.getChildText("rtp", "port_end");
  }
  const auto first = rtpPort(start);
  if (!first) return;
  account.appendText("rtp_port_start", *first);
  if (const auto last = rtpPort(end); last && *last > *first) account.appendText("rtp_port_count", *last - *first);
}

void appendSignalling(const Association& assoc, const Element& account, std::string_view transport) {
  account.appendText("transport", transport);
  account.appendText("allow_via_rewrite", "false");
  account.appendText("allow_contact_rewrite", "false");
  if (stacks(assoc).rest != nullptr) {
    account.appendText("ka_interval", keepAliveInterval(assoc.getChild("provisioning")));
  }
  account.appendText("contact_uri_params", contactParameters(assoc, transport));
  account.appendChild(credentials(assoc.getChild("identification")));

  const auto& dialling = get_dialing_prefixes(assoc);
  account.appendText("country_code", dialling.countryCode);
  account.appendText("area_code", dialling.areaCode);
  const auto interval = assoc.getChildText("server", "sipRegistrationInterval");
  if (parseSaturating(interval).value_or(0) > 0) account.appendText("reg_timeout", interval);
}

void appendMedia(const Association& assoc, const Element& account, const ProxyRoute& route) {
  account.appendChild(srtpSettings(assoc, route));
  appendRtpPorts(assoc, account);
  appendIceServers(assoc, account);
  const auto zrtp = assoc.getChild("security", "zrtp");
  if (zrtp && !zrtp.hasChild("use")) zrtp.appendText("use", "optional");
  account.appendChild(zrtp);
}

}  // namespace

std::string accountDomain(const Association& assoc) {
  if (auto domain = assoc.getChildText("provisioning", "domainName").value_or(""); !domain.empty()) {
    assoc.info("domain by provisioning: ", domain);
    return domain;
  }
  const auto identified = assoc.getChildText("identification", "domain");
  return (longerThan(identified, 3) ? identified : assoc.getChildText("domain", "domainName")).value_or("");
}

Element newAccountParameter(Association& assoc) {
  apply_defaults(assoc);
  const auto domain = accountDomain(assoc);
  if (domain.empty()) {
    assoc.error("pjsip.newAccountParameter: no domain");
    return {};
  }
  const auto server = assoc.getChild("server");
  const auto identification = assoc.getChild("identification");
  const auto route = proxyRoute(assoc, domain);

  auto account = newParameter("account");
  account.appendText("priority", "5");
  account.appendText("id", ownUri(assoc, domain));
  account.appendText("reg_uri", concat("sip:", domain));
  appendProxies(account, server, route);
  account.appendChild(mediaLabel(assoc));
  account.appendCopies(identification, {"sharingGroup", "sharingInstance"});
  appendSignalling(assoc, account, route.transport);
  account.appendChild(tlsSettings(server, identification));
  appendMedia(assoc, account, route);
  if (longerThan(identification.getChildText("useragent"), 4)) account.appendCopies(identification, {"useragent"});
  return account;
}

}  // namespace pal::pjsip
