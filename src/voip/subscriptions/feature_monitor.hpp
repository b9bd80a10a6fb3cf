// The feature monitor, which watches a server feature that is switched by a dialling code, such as night mode.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

int monitorFeature(Association& assoc, Transaction& transaction, const Element& parameters);
int monitorNightMode(Association& assoc, Transaction& transaction, const Element& parameters);
int stopFeatureMonitor(Association& assoc, Transaction& transaction, const Element& parameters);

}  // namespace pal::pjsip
