// Applying a dialog document (dialog-info, RFC 4235) to the dialogs known of an entity.
#pragma once

#include <cstdint>

#include "pal/host/association.hpp"
#include "voip/subscriptions/buddy_state.hpp"

namespace pal::pjsip {

/// What a document is good for.
enum class DialogPurpose : std::uint8_t {
  Blf,             ///< The busy lamp alone.
  Pickup,          ///< Pickup offers alone. It has no say over the dialogs that a busy-lamp document has shown.
  BlfAndPickup,    ///< Both.
  TransferPickup,  ///< Both, for a call that this client has just sent to the entity.
};

/// Makes and withdraws the monitor's pickup offers on the way.
void update_dlginfo_state(Association& assoc, Transaction& monitor, Dialogs& dialogs, const Element& document,
                          DialogPurpose purpose);

}  // namespace pal::pjsip
