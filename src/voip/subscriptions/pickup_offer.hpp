// Offering a colleague's ringing call for pickup, and the tests that decide whether a dialog document is such an offer.
#pragma once

#include <string_view>

#include "pal/host/association.hpp"
#include "voip/subscriptions/buddy_state.hpp"

namespace pal::pjsip {

/// `side` is "local" or "remote".
Text get_dialog_uri(const Element& dialog, std::string_view side);
Text get_dialog_display(const Element& dialog, std::string_view side);

/// A call rings at the entity, to which this client has just transferred or deflected one, on either SIP stack.
bool isTransferPickupEvent(const Association& assoc, std::string_view entity, const Element& document);
/// A call rings.
bool isAllUsersPickupEvent(const Association& assoc, const Element& document);
/// A call rings that the server marks as pickable.
bool isBlfPickupEvent(const Element& document);

/// Reports "Delivered" for an incoming call that rings, unless the record shows that it is on offer already.
void indicate_pickup(Association& assoc, Transaction& monitor, DialogRecord& record, const Element& dialog,
                     std::string_view cause);

/// Reports "ConnectionCleared" when the record holds an offer.
void clear_pickup(Association& assoc, Transaction& monitor, DialogRecord& record, const Element& dialog = {});

}  // namespace pal::pjsip
