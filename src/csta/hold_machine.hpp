// Who holds a call. The server reports each hold and retrieve on its own, and does not say when both sides hold.
#pragma once

#include <string_view>

#include "csta/fields.hpp"

namespace pal::sipcsta {

struct HoldOutcome {
  State state;
  std::string_view progress_name;  ///< "Held" for as long as either side holds.
  TextView held_party;             ///< "local" or "remote".
  Text holding;                    ///< Canonical, like the next.
  Text retrieving;
};

/// One step, for a HeldEvent or a RetrievedEvent. The caller keeps the state.
HoldOutcome hold_retrieve_fsm(const Association& assoc, State previous, const Element& event);

/// Adds the parties of the outcome to its report. The local party is named by `device_id`.
void addHoldFields(const Association& assoc, const Element& report, const HoldOutcome& outcome, TextView device_id);

}  // namespace pal::sipcsta
