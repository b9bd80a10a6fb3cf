// The "Presence" report: an entity's presence and calls, folded into one status.
#pragma once

#include <optional>
#include <string_view>

#include "pal/host/association.hpp"
#include "voip/subscriptions/buddy_state.hpp"

namespace pal::pjsip {

/// `monitor_id` is for a report on another transaction than the monitor's own.
void indicate_presence(Association& assoc, Transaction& transaction, std::string_view entity, const Presence& presence,
                       const std::optional<Dialogs>& dialogs, TextView monitor_id = std::nullopt);

}  // namespace pal::pjsip
