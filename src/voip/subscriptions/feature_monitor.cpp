/*
 * Subscribes to the dialog state of a feature's URI and reports it to the client as the feature's
 * status. A request with a dialling sequence subscribes at once; one with a name alone polls by
 * timer until the feature's code is stored, and subscribes with that. Notifications then reach
 * FeatureEvent, which filters them by the selection given to the gateway. FeatureWatch, on the
 * monitor's transaction, carries the name, sequence, URI and retry count through these steps.
 */
#include "voip/subscriptions/feature_monitor.hpp"

#include "main/dialling/uri.hpp"
#include "voip/account/parameters.hpp"
#include "voip/report.hpp"
#include "voip/subscriptions/feature_codes.hpp"
#include "voip/subscriptions/subscriptions.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// With ten waits of 1500 ms the codes are fetched at counts 0 and 5, and the monitor gives up
// after about 15 seconds.
constexpr int kWaitsPerFetch = 5;
constexpr auto kLingerWithoutCode = 5000ms;

struct FeatureWatch {
  Text feature_name;
  std::string feature_sequence;
  std::string feature_uri;
  /// What the URI of a notification that it takes contains, as it told the gateway.
  Text selection;
  int featcode_retries = 0;
};

// Keeps a sequence from ending the user part early: * and # stay as they are, while @ and ; are
// escaped.
bool staysInUserPart(char c) { return !isControl(c) && !contains("@;?<>", {&c, 1}); }

std::string asUserPart(std::string_view sequence) { return percentEncode(sequence, staysInUserPart); }

Text storedSequence(const Association& assoc, const Text& feature_name) {
  const auto code = feature_name ? featureCode(assoc, *feature_name) : std::nullopt;
  return code ? Text('*' + *code) : std::nullopt;
}

// Empty when the request gives none. An empty code or sequence is none: its URI would name no feature.
std::string givenSequence(const Element& parameters) {
  auto dialled = parameters.getChild("dialingSequence").textView();
  // A leading hyphen is dropped, so -*21 becomes *21; a hyphen alone leaves nothing and falls
  // through to featureCode.
  if (dialled.starts_with('-')) dialled.remove_prefix(1);
  if (!dialled.empty()) return std::string(dialled);
  const auto code = parameters.getChildText("featureCode");
  return nonEmpty(code) ? concat('*', code) : "";
}

// The feature's code, or the sequence when the code is not known, as it stands in the URIs of the feature's
// notifications. It is chosen when the monitor subscribes, and stays what its subscription is of.
void select(Association& assoc, Transaction& monitor) {
  auto& watch = monitor.fields<FeatureWatch>();
  const auto stored = storedSequence(assoc, watch.feature_name);
  if (watch.feature_name && !stored) assoc.warn("monitorFeature: no feature code for ", watch.feature_name);
  auto& gateway = assoc.gateway();
  // The gateway needs the old text to withdraw it, so this must come before the selection is
  // overwritten.
  if (watch.selection) gateway.followNotifications(monitor, UriRule::Contains, *watch.selection, false);
  // With a stored code 21 and a given sequence *99 the selection is *21, although the subscription
  // itself is to *99.
  watch.selection = asUserPart(stored.value_or(watch.feature_sequence));
  gateway.followNotifications(monitor, UriRule::Contains, *watch.selection, true);
}

std::string_view featureStatus(std::string_view dialog_state) {
  // So confirmed counts as ACTIVE and terminated as INACTIVE, while another state, such as early,
  // is passed on unchanged.
  if (containsIgnoreCase(dialog_state, "conf")) return "ACTIVE";
  return containsIgnoreCase(dialog_state, "term") ? "INACTIVE" : dialog_state;
}

void reportState(Association& assoc, Transaction& monitor, const Notification& notification, const Element& document) {
  const auto& watch = monitor.fields<FeatureWatch>();
  const auto entity = document ? document.getAttr("entity") : notification.entity;
  const auto state = document.getChildText("dialog", "state");
  if (!state || (entity != watch.feature_uri && notification.uri != watch.feature_uri)) {
    assoc.warn("FeatureEvent: entity ", entity, ", feature URI ", watch.feature_uri, ", state ", state);
    return;
  }
  const auto name = watch.feature_name ? newElement("featureName", *watch.feature_name)
                                       : newElement("dialingSequence", watch.feature_sequence);
  const auto feature = newElement("feature", {name, newElement("status", featureStatus(*state))});
  progress(assoc, monitor, "FeatureEvent", voipInformation({feature}));
}

int reportTermination(Association& assoc, Transaction& monitor, const Notification& notification) {
  const auto status = notification.sip_status.value_or("TERMINATED");
  stoplisten(assoc, monitor);
  // Before the first answer the termination is the result of the request itself; after it the
  // client is told by an event.
  if (!monitor.reported) return finish(assoc, monitor, status, voipAnswer());
  return progress(assoc, monitor, "SubscriptionLost", voipInformation({newElement("sipStatus", status)}));
}

int FeatureEvent(Association& assoc, Transaction& monitor, const Element& event) {
  const Notification notification(event);
  const auto& watch = monitor.fields<FeatureWatch>();
  if (!notification.uri) {
    assoc.warn("FeatureEvent: no subscription URI");
  } else if (!Gateway::takesNotification(monitor, *notification.uri)) {
    assoc.info("FeatureEvent: ", notification.uri, " is not my subscription");
  } else if (notification.active) {
    reportState(assoc, monitor, notification, event.getChild("body", "dialog-info"));
    // Runs even when reportState has discarded the document, so the monitor's answer does not
    // depend on a match.
    answerMonitor(assoc, monitor, 0);
  } else if (notification.terminated && split_uri(*notification.uri).user == asUserPart(watch.feature_sequence)) {
    // The user part must equal the monitor's own sequence, because a selection of *21 also takes
    // notifications for *210, whose end does not concern it.
    reportTermination(assoc, monitor, notification);
  }
  return 0;
}

int subscribeFeature(Association& assoc, Transaction& monitor, std::string_view sequence) {
  const auto domain = accountDomain(assoc);
  if (domain.empty()) return finish(assoc, monitor, kMandatoryFieldEmpty, voipAnswer());
  auto& watch = monitor.fields<FeatureWatch>();
  watch.feature_sequence = sequence;
  watch.feature_uri = concat("sip:", asUserPart(sequence), '@', domain);

  const auto record = newSubscription(assoc, "buddy", watch.feature_uri, EventPackage::Dialog, "3600");
  // The selection, the handler and the listening are in place before the subscribe goes out, so a
  // notification that comes quickly finds its monitor.
  select(assoc, monitor);
  monitor.on_event = FeatureEvent;
  listen(assoc, monitor, record);
  if (const int code = perform(assoc, monitor, SipPrimitive::subscribe, record); code < 0) {
    stoplisten(assoc, monitor);
    return finish(assoc, monitor, code, voipAnswer());
  }
  // Its own URI holds what it selects by, unless it was subscribed by another code than the stored one.
  recordSubscription(assoc, monitor, EventPackage::Dialog, record, !contains(watch.feature_uri, *watch.selection));
  awaitFirstNotification(monitor);
  return 0;
}

int awaitFeatureCode(Association& assoc, Transaction& monitor, const Element&) {
  auto& watch = monitor.fields<FeatureWatch>();
  // Looked up on each run, so a code that is already stored costs no wait, and one that arrives
  // later is used at the next timer.
  if (const auto sequence = storedSequence(assoc, watch.feature_name)) {
    return subscribeFeature(assoc, monitor, *sequence);
  }

  if (watch.featcode_retries == kMostFeatureCodeWaits) {
    assoc.error("monitorFeature: giving up on feature code");
    linger(monitor, kLingerWithoutCode);
    return finish(assoc, monitor, "ENOSYS", voipAnswer());
  }
  assoc.debug("monitorFeature: waiting for feature code");
  if (watch.featcode_retries++ % kWaitsPerFetch == 0) fetchFeatureCodes(assoc, monitor);
  monitor.on_timer = awaitFeatureCode;
  monitor.restartTimer(kFeatureCodeWait);
  return 0;
}

int watchFeature(Association& assoc, Transaction& monitor, TextView name, std::string_view sequence) {
  // A name alone is enough, as its code can be waited for. When a sequence is given, the name
  // serves only the selection and the report.
  if (!name && sequence.empty()) return finish(assoc, monitor, kMandatoryParameterMissing, voipAnswer());
  monitor.fields<FeatureWatch>().feature_name = name;
  monitor.on_cancel = stopEventSubscriptions;
  return sequence.empty() ? awaitFeatureCode(assoc, monitor, {}) : subscribeFeature(assoc, monitor, sequence);
}

}  // namespace

int monitorFeature(Association& assoc, Transaction& transaction, const Element& parameters) {
  return watchFeature(assoc, transaction, parameters.getChildText("featureName"), givenSequence(parameters));
}

int monitorNightMode(Association& assoc, Transaction& transaction, const Element& parameters) {
  // With the name fixed, the check for a missing parameter cannot fail, and a request without a
  // sequence or code waits for that of NIGHT_MODE.
  return watchFeature(assoc, transaction, "NIGHT_MODE", givenSequence(parameters));
}

int stopFeatureMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("transactionID");
  if (!id) return finish(assoc, transaction, kMandatoryParameterMissing, voipAnswer());
  return finish(assoc, transaction, assoc.cancel(*id), voipAnswer());
}

}  // namespace pal::pjsip
