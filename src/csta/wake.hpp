// When the client is to wake the stack next: at the poll, or shortly before the transport expires.
#pragma once

#include <cstdint>
#include <optional>

#include "pal/host/association.hpp"

namespace pal::sipcsta {

/// The server settings as delays. Nothing when the setting is not above 0.
std::optional<Duration> pollInterval(const Association& assoc);
std::optional<Duration> requestTimeout(const Association& assoc);

struct Wake {
  std::int64_t expires;  ///< Seconds.
  Duration msToWakeup;
};

/// For an answer or event that may carry `transportExpires`. Nothing when neither it nor a poll is due.
std::optional<Wake> nextWake(const Association& assoc, const Element& message, std::optional<Duration> next_poll);

void append_wake_info(const Element& report, const std::optional<Wake>& wake);

/// The progress "MonitorActive" with nothing but the wake information.
int reportMonitorActive(Association& assoc, Transaction& transaction, const std::optional<Wake>& wake);

}  // namespace pal::sipcsta
