#include "csta/wake.hpp"

#include <algorithm>

#include "csta/elements.hpp"
#include "main/core/defaults.hpp"
#include "main/dialling/settings.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kExpiryMargin = 8950ms;
constexpr auto kShortestWake = 50ms;

std::int64_t pollSeconds(const Association& assoc) {
  return get_number_from_sections({assoc.getChild("server")}, "cstaPollInterval", kDefaultCstaPollInterval);
}

std::optional<Duration> delayOf(std::int64_t seconds) {
  if (seconds <= 0) return std::nullopt;
  return Duration(saturatingMultiply(seconds, 1000));
}

std::optional<Duration> adjustForTransportExpiry(std::optional<Duration> wake, std::int64_t transport_expires) {
  const auto expiry = delayOf(transport_expires);
  if (!expiry) return wake;
  const auto before_expiry = std::max(*expiry - kExpiryMargin, kShortestWake);
  return std::min(wake.value_or(before_expiry), before_expiry);
}

}  // namespace

std::optional<Duration> pollInterval(const Association& assoc) { return delayOf(pollSeconds(assoc)); }

std::optional<Duration> requestTimeout(const Association& assoc) {
  return delayOf(
      get_number_from_sections({assoc.getChild("server")}, "cstaRequestTimeout", kDefaultCstaRequestTimeout));
}

std::optional<Wake> nextWake(const Association& assoc, const Element& message, std::optional<Duration> next_poll) {
  const auto transport_expires = parseSaturating(trim(message.getChild("transportExpires").textView()));
  const auto wake = adjustForTransportExpiry(next_poll, transport_expires.value_or(0));
  if (!wake) return std::nullopt;
  const auto poll_seconds = pollSeconds(assoc);
  return Wake{.expires = std::min(poll_seconds, transport_expires.value_or(poll_seconds)), .msToWakeup = *wake};
}

void append_wake_info(const Element& report, const std::optional<Wake>& wake) {
  if (!wake) return;
  report.appendText("expires", wake->expires);
  report.appendText("msToWakeup", wake->msToWakeup.count());
}

int reportMonitorActive(Association& assoc, Transaction& transaction, const std::optional<Wake>& wake) {
  const auto information = newInformation();
  append_wake_info(information, wake);
  return progress(assoc, transaction, "MonitorActive", withStack(information));
}

}  // namespace pal::sipcsta
