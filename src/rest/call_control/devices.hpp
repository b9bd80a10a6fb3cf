// The user's devices and their registrations.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int getDevicesForUser(Association& assoc, Transaction& transaction, const Element& parameters);
int getRegistrationsForUser(Association& assoc, Transaction& transaction, const Element& parameters);

/// When DeviceLookup::on_plainpwd is set, it takes the answer, whatever that holds, in place of a result.
int getDeviceById(Association& assoc, Transaction& transaction, const Element& parameters);

/// These search the device list that the attach left in the user section. A URI's scheme and parameters do not count.
Element findUserDeviceByDevId(const Association& assoc, TextView id);
Element findUserDeviceBySipUri(const Association& assoc, TextView uri);

}  // namespace pal::velmor_ostrel
