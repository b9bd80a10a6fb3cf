#include "voip/account/route.hpp"

#include <array>

#include "main/dialling/srv.hpp"
#include "main/dialling/url.hpp"

namespace pal::pjsip {
namespace {

constexpr int kMostSrvRecords = 8;

struct SrvService {
  std::string_view prefix;
  std::string_view transport;
};

constexpr auto kSrvServices = std::to_array<SrvService>({
    {"_sips._tcp.", "tls"},
    {"_sip._tcp.", "tcp"},
    {"_sip._udp.", "udp"},
    {"_sip._wss.", "wss"},
    {"_sips._ws.", "wss"},
    {"_sips._wss.", "wss"},
    {"_wss._tcp.", "wss"},
    {"_sip._ws.", "ws"},
    {"_ws._tcp.", "ws"},
});

// The proxy as the server section alone describes it.
struct ConfiguredProxy {
  Text host;
  Text port;
  Text forced_transport;
  Text transport;
  Text proxy_transport;
  Text url;
};

Text lowered(const Text& text) { return text ? Text(toLower(*text)) : std::nullopt; }

bool isWebsocket(const Text& transport) { return startsWith(lowered(transport), "ws"); }

bool isIpv6Literal(std::string_view host) {
  for (auto rest = after(host, ":"); rest; rest = after(*rest, ":")) {
    const auto end = rest->find_first_not_of("0123456789abcdefABCDEF");
    if (end != std::string_view::npos && (*rest)[end] == ':') return true;
  }
  return false;
}

std::string hostAndPort(std::string_view host, TextView port) {
  if (!port) return std::string(host);
  return isIpv6Literal(host) && !host.starts_with('[') ? concat('[', host, "]:", port) : concat(host, ':', port);
}

Text provisionedHost(const Association& assoc, std::string_view key) {
  const auto host = assoc.getChildText("provisioning", key);
  return longerThan(host, 2) ? host : std::nullopt;
}

Text provisionedPort(const Association& assoc, std::string_view key) {
  const auto port = assoc.getChildText("provisioning", key);
  return isDigits(port) && longerThan(port, 1) ? port : std::nullopt;
}

void forceTransport(ConfiguredProxy& proxy, const Text& wanted) {
  if (!startsWithAnyOf(wanted, "tuw")) return;
  proxy.transport = proxy.forced_transport = wanted;
  if (startsWith(wanted, "t") && (!proxy.proxy_transport || startsWithAnyOf(proxy.proxy_transport, "tu"))) {
    proxy.proxy_transport = wanted;
  }
}

void applyUrl(ConfiguredProxy& proxy, const Element& server) {
  proxy.url = server.getChildText("sipProxyUrl");
  if (!proxy.url && isWebsocket(proxy.transport)) proxy.url = server.getChildText("sipProxyWssUrl");
  if (!proxy.url) return;
  const auto parts = split_url(*proxy.url);
  proxy.host = parts.host;
  proxy.port = parts.port;
  if (!proxy.transport || proxy.transport == proxy.proxy_transport) proxy.transport = parts.scheme;
  proxy.proxy_transport = parts.scheme;
}

ConfiguredProxy configuredProxy(const Element& server) {
  ConfiguredProxy proxy{.host = server.getChildText("sipProxy"), .port = server.getChildText("sipProxyPort")};
  proxy.transport = proxy.proxy_transport = lowered(server.getChildText("sipProxyTransport"));
  forceTransport(proxy, lowered(server.getChildText("sipTransport")));
  applyUrl(proxy, server);
  return proxy;
}

std::string knownTransport(const Text& transport) {
  auto name = toLower(transport.value_or(""));
  return name == "tcp" || name == "tls" || name == "ws" || name == "wss" ? name : "udp";
}

void applyTls(ProxyRoute& route, const Association& assoc) {
  const auto host = provisionedHost(assoc, "SIPS_HOST");
  const auto port = provisionedPort(assoc, "SIPS_PORT");
  const bool provisioned = host && port && srtpModeEnables(assoc.getChildText("provisioning", "SIPS_SRTP_MODE"));
  if (!assoc.hasChild("server", "tls") && route.transport != "tls" && !provisioned) return;
  if (host && port) {
    route.address = hostAndPort(*host, port);
    route.proxy_transport = "tls";
  }
  route.transport = isWebsocket(route.transport) ? "wss" : "tls";
}

Text srvAddress(std::string_view record) {
  auto data = srvData(record).value_or("");
  const auto priority = takeWord(data);
  const auto weight = takeWord(data);
  const auto port = takeWord(data);
  auto target = takeWord(data);
  if (target.ends_with('.')) target.remove_suffix(1);
  if (!isDigits(priority) || !isDigits(weight) || !isDigits(port) || target.empty()) return std::nullopt;
  return concat(target, ':', port);
}

void applySrv(ProxyRoute& route, const Element& server, const Text& forced_transport) {
  route.address = srvAddress(server.getChild("sipProxySRV_1").textView()).value_or(route.address);
  auto name = server.getChildText("sipProxySRV");
  if (!name) return;
  if (forced_transport == "tcp") name = tcpServiceName(*name);
  for (const auto& service : kSrvServices) {
    if (name->starts_with(service.prefix)) route.proxy_transport = route.transport = service.transport;
  }
  route.srv_name = name;
}

Text secondAddress(const Association& assoc, bool secure, const Text& first_port) {
  auto host = assoc.getChildText("server", "sipProxy2");
  auto port = assoc.getChildText("server", "sipProxyPort2");
  if (secure) {
    host = firstPresent(provisionedHost(assoc, "SIPS_HOST_2"), host);
    port = firstPresent(provisionedPort(assoc, "SIPS_PORT_2"), provisionedPort(assoc, "SIPS_PORT"));
  }
  return host ? Text(hostAndPort(*host, firstPresent(port, first_port))) : std::nullopt;
}

void appendSrvRecords(const Element& account, const Element& server, std::string_view srv_name) {
  for (int k = 1; k <= kMostSrvRecords; ++k) {
    const auto record = server.getChild(concat("sipProxySRV_", k)).textView();
    if (!srvData(record)) continue;
    auto name = record.substr(0, record.find_first_of(kWhiteSpace));
    if (name.ends_with('.')) name.remove_suffix(1);
    account.appendText(concat("proxy_srvrec", k), concat(srv_name, record.substr(name.size())));
  }
}

}  // namespace

ProxyRoute proxyRoute(const Association& assoc, std::string_view domain) {
  const auto server = assoc.getChild("server");
  const auto proxy = configuredProxy(server);
  ProxyRoute route{
      .transport = knownTransport(proxy.transport),
      .proxy_transport = proxy.proxy_transport,
      .address = proxy.host ? hostAndPort(*proxy.host, proxy.port) : std::string(domain),
      .url = proxy.url,
      .second_url = server.getChildText("sipProxyUrl2"),
  };
  if (!route.second_url && isWebsocket(proxy.transport)) route.second_url = server.getChildText("sipProxyWssUrl2");
  applyTls(route, assoc);
  applySrv(route, server, proxy.forced_transport);
  route.second_address = secondAddress(assoc, route.secure(), proxy.port);
  return route;
}

void appendProxies(const Element& account, const Element& server, const ProxyRoute& route) {
  const auto transport = concat(";transport=", route.proxy_transport.value_or(route.transport));
  account.appendText("proxy", concat("sip:", route.address, transport));
  if (route.second_address) account.appendText("proxy2", concat("sip:", route.second_address, transport));
  account.appendText("proxy_naptr", server.getChildText("sipProxyNAPTR"));
  if (route.srv_name) {
    account.appendText("proxy_dnssrv", route.srv_name);
    appendSrvRecords(account, server, *route.srv_name);
  } else {
    account.appendText("proxy_transport", route.transport);
  }
  account.appendText("proxyurl", route.url);
  account.appendText("proxywssurl", server.getChildText("sipProxyWssUrl"));
  account.appendText("proxyurl2", route.second_url);
  account.appendText("proxywssurl2", server.getChildText("sipProxyWssUrl2"));
}

bool srtpModeEnables(TextView mode) { return startsWithAnyOf(mode, "TtAaMm1"); }

}  // namespace pal::pjsip
