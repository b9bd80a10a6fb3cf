// The host's handover monitor (`vexlor`), which watches the networks and the quality of calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "pal/host/transaction.hpp"

namespace pal {

/// What the monitor can be asked. Each of them is optional.
enum class HandoverPrimitive : std::uint8_t {
  init,           ///< Takes the configuration, once for each attach. 0: done.
  put_event,      ///< Takes the client's parameters. 0: done.
  config_update,  ///< Takes a changed configuration. Negative: failed.
  wlan_update,    ///< Takes the state of the wireless network. Returns a status, or a negative error.
  mobile_update,  ///< The same for the mobile network.
};

std::string_view nameOf(HandoverPrimitive primitive);

class HandoverMonitor {
 public:
  virtual ~HandoverMonitor() = default;

  virtual bool offers(HandoverPrimitive primitive) const = 0;
  virtual int perform(HandoverPrimitive primitive, Transaction& transaction, const Element& argument) = 0;

  /// The configuration for an attach that brings none.
  virtual Element newParameter() const { return newElement("vexlor"); }
};

}  // namespace pal
