#include "csta/error_answers.hpp"

#include <algorithm>
#include <array>

#include "csta/clearing.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/session.hpp"
#include "csta/supervision.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kLingerAfterError = 10'000ms;

// The first that is present decides. The last is spelled as on the wire.
constexpr auto kCategories = std::to_array<std::string_view>(
    {"operation", "availability", "stateIncompatibility", "systemResourceAvailibility"});

constexpr auto kConnectionGone = std::to_array<std::string_view>(
    {"invalidConnectionIdentifier", "InvalidConnectionIdentifier", "noConnectionToClear", "NoConnectionToClear"});

std::string errorText(const Element& response) {
  const auto category = std::ranges::find_if(kCategories, [&](auto name) { return response.hasChild(name); });
  const auto text = category != kCategories.end() ? filledText(response, *category) : std::nullopt;
  return text.value_or(std::string(kResultMissing));
}

bool saysConnectionGone(std::string_view error) {
  return std::ranges::any_of(kConnectionGone, [&](auto value) { return contains(error, value); });
}

int refuse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto error = errorText(response);
  dropTemporaryMonitor(assoc, transaction);
  if (clearsCall(transaction.method) && saysConnectionGone(error)) indicateConnectionCleared(assoc, transaction, {});
  if (transaction.reported || isCancelledMonitor(transaction)) return 0;

  // The refusal names the monitor's device, not the session: the monitor asks again in it. A call is answered although
  // the hold has failed.
  if (isRunningDeviceMonitor(transaction) && stateOf(transaction) == State::MonitorStartRequested) {
    transaction.on_timer = reattachWithMonitor;
  }
  transaction.restartTimer(kLingerAfterError, TimerKind::Linger);
  stoplisten(assoc, transaction);
  const bool about_monitor = containsIgnoreCase(transaction.method, "monitor");
  return reportOnce(assoc, transaction, error, about_monitor ? withStack(newAnswer()) : Element());
}

}  // namespace

int CSTAErrorCode(Association& assoc, Transaction& transaction, const Element& response) {
  if (opensSession(assoc, transaction)) return refuseOpeningRequest(assoc, transaction, response, refuse);
  return refuse(assoc, transaction, response);
}

}  // namespace pal::sipcsta
