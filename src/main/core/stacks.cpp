#include "main/core/stacks.hpp"

namespace pal {

Handler findHandler(std::span<const NamedHandler> table, std::string_view name) {
  for (const auto& row : table) {
    if (row.name == name) return row.handler;
  }
  return nullptr;
}

const Stacks& stacks(const Association& assoc) {
  static constexpr Stacks kNone;
  const auto* wired = assoc.find<Stacks>();
  return wired != nullptr ? *wired : kNone;
}

const StackTable* stackTable(const Association& assoc, std::string_view stack) {
  if (equalsIgnoreCase(stack, kVoipStack)) return stacks(assoc).voip_table;
  if (equalsIgnoreCase(stack, kCstaStack)) return stacks(assoc).csta_table;
  if (equalsIgnoreCase(stack, kRestStack) || equalsIgnoreCase(stack, "SOAP")) return stacks(assoc).rest_table;
  return nullptr;
}

Handler stackOperation(const Association& assoc, std::string_view stack, std::string_view method) {
  const auto* table = stackTable(assoc, stack);
  return table != nullptr ? findHandler(table->operations, method) : nullptr;
}

bool voipActive(const Association& assoc) { return stacks(assoc).voip != nullptr && assoc.gateway().sipActive(); }

std::string provisioningKey(const Association& assoc, std::string_view key) {
  const bool names_ice_server = key.starts_with("STUN_SERVER_") || key.starts_with("TURN_SERVER_");
  if (stacks(assoc).stun_turn || !names_ice_server) return std::string(key);
  return concat("DISABLED_", after(key, "_SERVER_"));
}

}  // namespace pal
