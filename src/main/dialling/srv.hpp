// The names and record texts of DNS SRV services.
#pragma once

#include <string>
#include <string_view>

#include "pal/host/text.hpp"

namespace pal {

/// The name of SIP over TCP for one of SIP over UDP. Any other name stays.
std::string tcpServiceName(std::string_view name);

/// What follows "IN SRV" in a record's text.
TextView srvData(std::string_view record);

}  // namespace pal
