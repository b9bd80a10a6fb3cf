// The stacks that an association has, as the core and the other stacks see them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "main/core/ports.hpp"

namespace pal {

inline constexpr std::string_view kVoipStack = "VOIP";
inline constexpr std::string_view kCstaStack = "CSTA";
inline constexpr std::string_view kRestStack = "REST";

/// In the order of preference.
inline constexpr std::array kSipStacks = {kVoipStack, kCstaStack};

struct NamedHandler {
  std::string_view name;
  Handler handler;
};

/// Null when the table has no such name.
Handler findHandler(std::span<const NamedHandler> table, std::string_view name);

/// All that a stack can be called by name for.
struct StackTable {
  std::span<const NamedHandler> operations;         ///< Reached through stack selection.
  std::span<const NamedHandler> direct_operations;  ///< Client operations that need no selection.
  std::span<const NamedHandler> handlers;           ///< What the host calls for the engine's answers and events.
  Handler on_detach = nullptr;                      ///< Runs before the stack's engine is released.
  Handler on_detach_timeout = nullptr;              ///< Runs when the engine's answer to the release is overdue.
  /// Runs after each call into the layer for a transaction, to bring what the gateway routes by up to date.
  Handler after_each = nullptr;
};

/// Wired once, by the Layer. The pointers of an absent stack are null.
struct Stacks {
  const StackTable* voip_table = nullptr;
  const StackTable* csta_table = nullptr;
  const StackTable* rest_table = nullptr;
  const VoipServices* voip = nullptr;
  const RestServices* rest = nullptr;
  bool stun_turn = true;
};

const Stacks& stacks(const Association& assoc);

/// The table of "VOIP", "CSTA", or "REST" and its other name "SOAP", in any letter case. Null when it is absent.
const StackTable* stackTable(const Association& assoc, std::string_view stack);

/// Null when the stack is absent or lacks the operation.
Handler stackOperation(const Association& assoc, std::string_view stack, std::string_view method);

/// The VoIP stack is present and its account exists.
bool voipActive(const Association& assoc);

/// The name under which the layer reads and writes a provisioning key. With STUN and TURN off, STUN_SERVER_URL and
/// TURN_SERVER_URL both become DISABLED_URL, and so on, which keeps the server's own keys from taking effect.
std::string provisioningKey(const Association& assoc, std::string_view key);

}  // namespace pal
