// Registering and unregistering an account on a transaction, and reporting what the registrar says.
#pragma once

#include <cstdint>
#include <optional>

#include "pal/host/association.hpp"

namespace pal::pjsip {

enum class Retries : std::uint8_t { None, Allowed };

/// Both listen, send the "registration" argument, and see to the transaction's result. After its result a registration
/// goes on reporting by progress.
int startRegistration(Association& assoc, Transaction& transaction, const Element& registration, Retries retries);
int startUnregistration(Association& assoc, Transaction& transaction, const Element& registration);

/// The user agent's id of the account that the transaction has registered or unregistered, once it is known.
std::optional<int> accidOf(const Transaction& transaction);

/// The event and the transaction both name an account, and not the same one.
bool isOtherAccount(const Association& assoc, const Transaction& transaction, const Element& event);

/// Serves monitorCalls and stopMonitor. On a prepareBackground it runs `on_event`.
int RegistrationEvent(Association& assoc, Transaction& transaction, const Element& event);

}  // namespace pal::pjsip
