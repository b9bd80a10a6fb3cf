/*
 * Rewrites SRV service names from UDP to TCP and finds the data part of an SRV record's text.
 */
#include "main/dialling/srv.hpp"

namespace pal {

std::string tcpServiceName(std::string_view name) {
  constexpr std::string_view kUdpService = "_sip._udp.";
  return name.starts_with(kUdpService) ? concat("_sip._tcp.", name.substr(kUdpService.size())) : std::string(name);
}

TextView srvData(std::string_view record) {
  // "IN" can also occur inside a host name, so the search goes on until white space and "SRV"
  // follow it.
  for (auto rest = after(record, "IN"); rest; rest = after(*rest, "IN")) {
    const auto gap = leadingRun(*rest, isSpace).size();
    if (gap > 0 && rest->substr(gap).starts_with("SRV")) return after(*rest, "SRV");
  }
  return std::nullopt;
}

}  // namespace pal
