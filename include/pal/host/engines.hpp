// The engines and small facilities that a host may supply. Each can be left out.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/csta_transport.hpp"
#include "pal/host/dns_resolver.hpp"
#include "pal/host/handover_monitor.hpp"
#include "pal/host/rest_client.hpp"
#include "pal/host/sip_user_agent.hpp"

namespace pal {

/// Override what the host can do. Each default means "not offered".
class Facilities {
 public:
  virtual ~Facilities() = default;

  /// The address of a host name, at once. Nothing, or the name itself, when it is not known.
  virtual Text resolve(std::string_view /*host_name*/) { return std::nullopt; }

  /// The host's own encoding of a path segment or query value, in place of the layer's.
  virtual Text url_encode(std::string_view /*text*/) { return std::nullopt; }

  /// Reloads the logging configuration from a file. Returns a code, 0 when done.
  virtual int log_reload(Transaction& /*transaction*/, std::string_view /*path*/) { return 0; }

  /// Told after every stored authentication token: when it expires, or 0 when it does not.
  virtual void delayRequestsAfter(Transaction& /*transaction*/, Instant /*expiry*/) {}
};

/// None of them is owned, and each must outlive the layer. A null pointer is an absent engine.
struct Engines {
  SipUserAgent* pjsip = nullptr;
  CstaTransport* sipcsta = nullptr;
  RestClient* velmor_ostrel = nullptr;
  DnsResolver* dns_resolver = nullptr;
  HandoverMonitor* vexlor = nullptr;
  Facilities* facilities = nullptr;

  /// The engine is present and has that primitive.
  bool offers(SipPrimitive primitive) const { return pjsip != nullptr && pjsip->offers(primitive); }
  bool offers(HandoverPrimitive primitive) const { return vexlor != nullptr && vexlor->offers(primitive); }
};

}  // namespace pal
