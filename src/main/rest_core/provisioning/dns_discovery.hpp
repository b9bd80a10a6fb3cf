// Finding the SIP proxy and the CSTA gateway through NAPTR and SRV records.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

inline constexpr std::string_view kNaptr = "NAPTR";
inline constexpr std::string_view kSrv = "SRV";

/// Asks for records of that type, or without one for addresses. Does nothing without a name or a resolver.
void lookUp(Association& assoc, Transaction& transaction, TextView name, TextView type = {});

/// The name of the TCP service in place of the UDP one, when the account's transport is TCP.
std::string srvNameForTransport(const Association& assoc, std::string_view name);

/// The host's entry. It follows a NAPTR answer to its SRV name, and stores the records of an SRV answer, best first,
/// under numbered keys of the server and provisioning sections.
int on_dns_response(Association& assoc, Transaction& transaction, const Element& response);

}  // namespace pal::velmor_ostrel
