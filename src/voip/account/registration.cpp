#include "voip/account/registration.hpp"

#include <algorithm>

#include "voip/calls/call_report.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr int kBusy = -171001;  // An earlier registration or unregistration is still open.
constexpr int kLastAccountId = 99;
constexpr int kMostRetries = 6;

constexpr auto kBusyRetryDelay = 1500ms;
constexpr auto kNetworkCheckDelay = 1500ms;
constexpr auto kUnregistrationTimeout = 2500ms;
constexpr auto kUnregisteredLinger = 500ms;

enum class State : std::uint8_t { Pending, Active, Lost, Failed };

std::string_view stateName(State state) {
  switch (state) {
    case State::Pending: return "registration_pending";
    case State::Active: return "registration_active";
    case State::Lost: return "registration_lost";
    case State::Failed: break;
  }
  return "registration_failed";
}

struct Registration {
  State state = State::Pending;
  std::optional<int> accid;
  Element registration_parameters;  // Absent when there are to be no retries.
  int registration_retries = 0;
};

struct RegistrationNews {
  explicit RegistrationNews(const Element& event)
      : status(viewOf(event, "status")),
        reason(viewOf(event, "reason")),
        code(numberOf(event, "status")),
        expiration(std::max<std::int64_t>(numberOf(event, "expiration"), 0)) {}

  bool registered() const { return expiration > 0; }
  bool accepted() const { return status == "200"; }

  TextView status;
  TextView reason;
  std::int64_t code;
  std::int64_t expiration;  // In seconds.
};

void keepAccountId(Transaction& transaction, int code) {
  if (code >= 1 && code <= kLastAccountId) transaction.fields<Registration>().accid = code;
}

int retryRegistration(Association& assoc, Transaction& transaction, const Element& unused);

int attemptRegistration(Association& assoc, Transaction& transaction, const Element& argument) {
  const auto& registration = transaction.fields<Registration>();
  const int code = perform(assoc, transaction, SipPrimitive::register_, argument);
  keepAccountId(transaction, code);
  if (code == kBusy && registration.registration_parameters && registration.registration_retries < kMostRetries) {
    transaction.on_timer = retryRegistration;
    transaction.restartTimer(kBusyRetryDelay);
  } else if (code < 0) {
    stoplisten(assoc, transaction);
    finishWithError(assoc, transaction, code);
  }
  return code;
}

int retryRegistration(Association& assoc, Transaction& transaction, const Element&) {
  auto& registration = transaction.fields<Registration>();
  if (transaction.reported || registration.state != State::Pending) {
    assoc.warn("retryRegistration: in state ", stateName(registration.state));
    return 0;
  }
  if (!registration.registration_parameters) {
    assoc.error("retryRegistration: no parameters in state ", stateName(registration.state));
    return 0;
  }
  assoc.info("retryRegistration: retry #", ++registration.registration_retries);
  return attemptRegistration(assoc, transaction, registration.registration_parameters);
}

int triggerNetworkCheck(Association& assoc, Transaction& transaction, const Element& = {}) {
  return perform(assoc, transaction, SipPrimitive::check_network, newParameter("parameters"));
}

int stopMonitorTimeout(Association& assoc, Transaction& transaction, const Element&) {
  stoplisten(assoc, transaction);
  return transaction.reported ? 0 : finish(assoc, transaction, kTimeout, voipAnswer());
}

// A sleeping client wakes 4 seconds before a long registration expires, and halfway through a short one.
std::int64_t msToWakeup(std::int64_t expiration) {
  return expiration > 5 ? saturatingMultiply(expiration - 4, 1000) : 500 * expiration;
}

Element describe(const Element& report, const Element& event, const RegistrationNews& news) {
  report.appendText("expires", news.expiration);
  if (!report.appendChild(event.getChild("msToWakeup")) && news.registered()) {
    report.appendText("msToWakeup", msToWakeup(news.expiration));
  }
  report.appendChild(tlsActive(event));
  return report;
}

// Returns the name of the progress that tells of the change, if any does.
TextView advanceState(Registration& registration, const RegistrationNews& news) {
  if (news.registered()) {
    registration.state = State::Active;
    return "MonitorActive";
  }
  if (registration.state != State::Active) return std::nullopt;
  registration.state = State::Lost;
  return "MonitorLost";
}

void checkNetworkIfUnreachable(const Association& assoc, Transaction& transaction, const RegistrationNews& news) {
  if (news.code <= 400) return;
  assoc.info("text=", news.reason);
  if (!contains(news.reason, "Unreachable") && !contains(news.reason, "unreachable")) return;
  transaction.on_timer = triggerNetworkCheck;
  transaction.restartTimer(kNetworkCheckDelay);
}

int giveFirstOutcome(Association& assoc, Transaction& transaction, const Element& event, const RegistrationNews& news) {
  auto& registration = transaction.fields<Registration>();
  if (news.accepted() && news.registered()) {
    const auto answer = describe(newAnswer(), event, news);
    answer.appendChild(event.getChild("existingCall"));
    finish(assoc, transaction, 0, withStack(answer));
    return progress(assoc, transaction, "MonitorActive", answer.cloneElement("information"));
  }
  // This confirms an earlier unregistration, which has overtaken the request.
  if (news.accepted() && registration.registration_retries < kMostRetries) {
    assoc.info("monitorCalls, but expires = ", news.expiration);
    return retryRegistration(assoc, transaction, {});
  }
  registration.state = State::Failed;
  return finish(assoc, transaction, concat("Error ", news.status, ' ', news.reason), voipAnswer());
}

int monitorRegistrationEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const RegistrationNews news(event);
  const auto state_event = advanceState(transaction.fields<Registration>(), news);
  checkNetworkIfUnreachable(assoc, transaction, news);
  if (!transaction.reported) return giveFirstOutcome(assoc, transaction, event, news);

  const auto information = describe(newInformation(), event, news);
  if (!news.registered() && !news.accepted()) information.appendText("cause", firstPresent(news.reason, news.status));
  progress(assoc, transaction, event.getName(), withStack(information));
  return state_event ? progress(assoc, transaction, *state_event, information) : 0;
}

int unregistrationEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const RegistrationNews news(event);
  if (news.registered()) {
    assoc.info("stopMonitor, but expires = ", news.expiration);
    return 0;
  }
  transaction.restartTimer(kUnregisteredLinger, TimerKind::Linger);
  stoplisten(assoc, transaction);
  const auto sipStatus = news.code > 299 ? newElement("sipStatus", concat(news.status, ' ', news.reason)) : Element();
  return finish(assoc, transaction, 0, voipAnswer({sipStatus}));
}

Handler registrationHandler(const Transaction& transaction) {
  if (transaction.method == "monitorCalls") return monitorRegistrationEvent;
  if (transaction.method == "stopMonitor") return unregistrationEvent;
  return transaction.method == "prepareBackground" ? transaction.on_event : nullptr;
}

}  // namespace

int startRegistration(Association& assoc, Transaction& transaction, const Element& registration, Retries retries) {
  if (retries == Retries::Allowed) transaction.fields<Registration>().registration_parameters = registration;
  listen(assoc, transaction, registration);
  return attemptRegistration(assoc, transaction, registration);
}

// A refusal is no result: the user agent is busy with the cancelled monitor's unregistration, whose event serves too.
int startUnregistration(Association& assoc, Transaction& transaction, const Element& registration) {
  transaction.on_cancel = stopListeningOnCancel;
  transaction.on_timer = stopMonitorTimeout;
  transaction.restartTimer(kUnregistrationTimeout);
  listen(assoc, transaction, registration);
  const int code = perform(assoc, transaction, SipPrimitive::register_, registration);
  if (code == kMoreInstances) {
    stoplisten(assoc, transaction);
    return finish(assoc, transaction, 0, voipAnswer({newElement("moreInstances", "true")}));
  }
  keepAccountId(transaction, code);
  return code;
}

std::optional<int> accidOf(const Transaction& transaction) {
  const auto* registration = transaction.find<Registration>();
  return registration != nullptr ? registration->accid : std::nullopt;
}

bool isOtherAccount(const Association& assoc, const Transaction& transaction, const Element& event) {
  const auto acc_id = viewOf(event, "acc_id");
  const auto accid = accidOf(transaction);
  if (!acc_id || !accid || parseNumber(acc_id) == *accid) return false;
  assoc.debug(event.getName(), ": of account ", acc_id, ", not of ", *accid);
  return true;
}

int RegistrationEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto handler = registrationHandler(transaction);
  if (handler == nullptr || isOtherAccount(assoc, transaction, event)) return 0;
  if (RegistrationNews(event).registered()) {
    const auto receivedChanged = viewOf(event, "receivedChanged");
    assoc.info("rchg=", receivedChanged);
    if (receivedChanged == "true") triggerNetworkCheck(assoc, transaction);
  }
  return handler(assoc, transaction, event);
}

}  // namespace pal::pjsip
