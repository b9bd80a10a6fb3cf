// The way to the SIP proxy: its address and transport, as server settings, provisioning and DNS decide them.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal::pjsip {

struct ProxyRoute {
  std::string transport;  ///< "udp", "tcp", "tls", "ws" or "wss".
  Text proxy_transport;   ///< May differ from `transport`.
  std::string address;
  Text second_address;
  Text url;
  Text second_url;
  Text srv_name;

  bool secure() const { return transport == "tls" || transport == "wss"; }
};

ProxyRoute proxyRoute(const Association& assoc, std::string_view domain);

/// Appends the account's children from `proxy` to `proxywssurl2`.
void appendProxies(const Element& account, const Element& server, const ProxyRoute& route);

/// Provisioning's SIPS_SRTP_MODE asks for SRTP.
bool srtpModeEnables(TextView mode);

}  // namespace pal::pjsip
