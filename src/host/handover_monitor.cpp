#include "pal/host/handover_monitor.hpp"

#include <array>

namespace pal {
namespace {

// In the order of the enumeration.
constexpr auto kNames =
    std::to_array<std::string_view>({"init", "put_event", "config_update", "wlan_update", "mobile_update"});
static_assert(kNames.size() == static_cast<std::size_t>(HandoverPrimitive::mobile_update) + 1);

}  // namespace

std::string_view nameOf(HandoverPrimitive primitive) { return kNames.at(static_cast<std::size_t>(primitive)); }

}  // namespace pal
