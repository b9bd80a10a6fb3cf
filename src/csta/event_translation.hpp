// From the fields of a CSTA event to those of a call report, and which way the event's call goes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "main/dialling/key_table.hpp"

namespace pal::sipcsta {

/// A "DeliveredEvent" gives "Delivered".
std::string progressNameOf(const Element& event);

bool beginsOutboundCall(std::string_view progress_name);

std::span<const KeyMapping> inboundEventTranslations();

/// Leaves the caller and the called party alone: the events of a pickup name the feature code in their place.
std::span<const KeyMapping> pickupEventTranslations();

/// The party-triple writers for a device as the server reports it.
void add_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView device);
void replace_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView device);

/// The call comes to, or goes from, the monitored device. For a call transaction that is the device of the report's
/// call.
bool isInboundCstaCall(const Association& assoc, Transaction& transaction, const Element& event, const Element& report);
bool isOutboundCstaCall(const Association& assoc, Transaction& transaction, const Element& event,
                        const Element& report);

/// The start of a "ConnectionCleared" report for a call that a transfer has taken off the device.
Element newClearedByTransfer(const Association& assoc, TextView call_id, TextView device_id, TextView releasing);

}  // namespace pal::sipcsta
