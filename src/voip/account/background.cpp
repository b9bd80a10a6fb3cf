/*
 * Passes network checks and background preparation on to the user agent, and can repeat the latter
 * until the account is seen to be registered. Without retries, or while VoIP is inactive, a
 * request ends at once with its outcome. With retries the transaction stays open: it listens for
 * registration events, and a timer sends the request again while the count in BackgroundRefresh
 * lasts. A registration event with a positive expiration ends it with success, a spent count with
 * a timeout.
 */
#include "voip/account/background.hpp"

#include "main/core/stacks.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr std::int64_t kDefaultRetries = 5;
constexpr auto kRetryDelay = 250ms;
constexpr auto kRetryDelayAfterRefusal = 100ms;
constexpr auto kLinger = 35'000ms;

struct BackgroundRefresh {
  std::int64_t retries = 0;
};

// Digits without a leading zero are the count itself, and a text that starts as true stands for
// the default: "3" gives 3, "true" gives 5. A result of 0 means a single request without waiting.
std::int64_t retryCount(TextView wanted) {
  if (isDigits(wanted) && !startsWith(wanted, "0")) return parseSaturating(wanted).value_or(0);
  return startsTrue(wanted) ? kDefaultRetries : 0;
}

int endRefresh(Association& assoc, Transaction& transaction, const ResultCode& code) {
  stoplisten(assoc, transaction);
  linger(transaction, kLinger);
  return finish(assoc, transaction, code);
}

// An expiration that is missing, unreadable or 0 changes nothing, so the timer goes on with its
// retries.
int prepareBackgroundEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const bool registered = parseSaturating(event.getChildText("expiration")).value_or(0) > 0;
  return registered ? endRefresh(assoc, transaction, 0) : 0;
}

int retryPrepareBackground(Association& assoc, Transaction& transaction, const Element&) {
  // The count is tested before it is lowered. With 2 retries, two ticks ask again and the third
  // ends the transaction, which makes three requests with the first one from prepareBackground.
  if (transaction.fields<BackgroundRefresh>().retries-- <= 0) {
    return endRefresh(assoc, transaction, "ETIMEOUT: No successful registration");
  }
  perform(assoc, transaction, SipPrimitive::prepare_background, transaction.parameters);
  transaction.restartTimer(kRetryDelay);
  return 0;
}

int askIfActive(Association& assoc, Transaction& transaction, SipPrimitive primitive, const Element& parameters) {
  if (!voipActive(assoc)) return finish(assoc, transaction, 0);
  const auto argument = firstPresent(parameters, newElement("parameters"));
  return finishWithOutcome(assoc, transaction, perform(assoc, transaction, primitive, argument));
}

}  // namespace

int checkNetworkChange(Association& assoc, Transaction& transaction, const Element& parameters) {
  return askIfActive(assoc, transaction, SipPrimitive::check_network, parameters);
}

int prepareBackground(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto retries = retryCount(parameters.getChildText("retryRegistration"));
  if (retries == 0 || !voipActive(assoc)) {
    return askIfActive(assoc, transaction, SipPrimitive::prepare_background, parameters);
  }

  transaction.fields<BackgroundRefresh>().retries = retries;
  // Kept because each retry sends the same parameters again.
  transaction.parameters = parameters;
  transaction.on_event = prepareBackgroundEvent;
  transaction.on_timer = retryPrepareBackground;
  transaction.on_cancel = stopListeningOnCancel;
  const auto registration = newParameter("registration");
  registration.appendText("renew", "true");
  listen(assoc, transaction, registration);
  const int code = perform(assoc, transaction, SipPrimitive::prepare_background, parameters);
  // A refusal of the first request is not reported to the requester; it only shortens the first
  // wait from 250 to 100 ms.
  transaction.restartTimer(code < 0 ? kRetryDelayAfterRefusal : kRetryDelay);
  return 0;
}

}  // namespace pal::pjsip
