// The hold state machine of a confirmed call, shared by the call's own transaction and the call monitor.
#pragma once

#include "voip/calls/call_news.hpp"

namespace pal::pjsip {

enum class Side : std::uint8_t { Local, Remote };

enum class HoldChange : std::uint8_t { Established, Held, Retrieved };

struct HoldStep {
  CallState state;
  HoldChange change;
  Side side = Side::Local;      ///< Who holds or retrieves. It means nothing for Established.
  bool remote_as_well = false;  ///< Both sides held, so both have retrieved.

  bool operator==(const HoldStep&) const = default;
};

/// `held` is the user agent's own hold flag. Media that is neither active nor held here counts as held remotely.
HoldStep hold_retrieve_fsm(CallState previous, TextView media_status, TextView held);

std::string_view progressName(HoldChange change);

}  // namespace pal::pjsip
