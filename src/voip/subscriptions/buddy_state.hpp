// What a presence monitor knows of the entities that it watches.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "pal/host/text.hpp"

namespace pal::pjsip {

struct RichPresence {
  Text activity;
  Text note;
  Text validFrom;
  Text validUntil;
  Text subactivity;
  Text cfuTarget;
  Text cfbnTarget;
};

/// What presence documents have said.
struct Presence {
  Text basic;  ///< In upper case.
  Text contact;
  std::map<std::string, Text> forwardings;  ///< By the feature's name in upper case. Only an active one has a target.
  RichPresence rich;
};

/// The state of a dialog that only a pickup subscription has shown.
inline constexpr std::string_view kPickupDialogState = "pickup";

struct DialogRecord {
  std::string state;
  Text remote_uri;
  Text remote_display;
  Text pickup_callid;  ///< Set for as long as the call is offered for pickup.
};

/// By dialog id.
using Dialogs = std::map<std::string, DialogRecord>;

struct BuddyState {
  Presence presence;
  std::optional<Dialogs> dialogs;  ///< Nothing before the first dialog document.
};

/// On a presence monitor.
struct WatchedBuddies {
  std::map<std::string, BuddyState> buddystate;  ///< By entity.
};

}  // namespace pal::pjsip
