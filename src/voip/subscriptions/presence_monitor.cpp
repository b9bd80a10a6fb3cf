/*
 * Runs the presence monitor and the requests that modify, refresh and stop it. monitorPresence
 * only prepares the transaction; timer steps then subscribe presence, dialogs and pickup in turn,
 * each step setting the next one as on_timer. The request is answered later, by the first active
 * notification, a refusal, a timeout or a cancellation. The other requests run on their own
 * transactions and find the monitor by its ID. They share its Subscriptions and WatchedBuddies,
 * and the set of modified buddies keeps the waves and a modification from working on the same
 * buddy.
 */
#include "voip/subscriptions/presence_monitor.hpp"

#include <algorithm>
#include <ranges>
#include <set>
#include <vector>

#include "voip/account/account.hpp"
#include "voip/report.hpp"
#include "voip/subscriptions/buddy_uris.hpp"
#include "voip/subscriptions/feature_codes.hpp"
#include "voip/subscriptions/pickup_offer.hpp"
#include "voip/subscriptions/presence_event.hpp"
#include "voip/subscriptions/presence_report.hpp"
#include "voip/subscriptions/subscriptions.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// The subscriptions go out in three waves, each this long after the step before.
constexpr auto kPresenceWaveDelay = 150ms;
constexpr auto kDialogWaveDelay = 2000ms;
constexpr auto kPickupWaveDelay = 500ms;

constexpr auto kModificationDelay = 500ms;
// The first poll comes after 250 ms and at most 20 more follow, so a stop is answered after 21 *
// 250 ms = 5.25 s at the latest, timer delays aside.
constexpr auto kStopPollInterval = 250ms;
constexpr int kMostStopPolls = 20;

// The state of a starting monitor. It also marks a transaction as a monitor: isRunningMonitor
// looks for it.
struct PresenceStart {
  std::vector<std::string> buddylist;
  /// The buddies that a modification has inserted or deleted. What it did for them stands: the waves still to come
  /// leave them out, so that a deleted buddy is not subscribed again, nor an inserted one twice.
  std::set<std::string, std::less<>> modified;
  int featcode_retries = 0;

  /// The buddies that the waves still subscribe.
  auto waved() const {
    // The view is lazy and refers to this object, so it must not outlive it. The filter is applied
    // during the iteration.
    return buddylist | std::views::filter([this](const std::string& buddy) { return !modified.contains(buddy); });
  }
};

// Carries the result of the replacement over to the delayed answer.
struct PresenceModification {
  int first_refusal = 0;
};

struct PresenceStop {
  std::string transid;
  int delaycnt = 0;
};

// Sets the one timer slot of the transaction, so a step scheduled here takes the place of the one
// before. It returns 0 so that a handler can end with it.
int schedule(Transaction& transaction, Handler step, Duration delay) {
  transaction.on_timer = step;
  transaction.restartTimer(delay);
  return 0;
}

// A refused dialog subscription is recorded all the same.
int subscribe(Association& assoc, Transaction& monitor, std::string_view uri, EventPackage package) {
  // The "600" applies when the server configuration has no sipSubscribeInterval.
  const auto record = newSubscription(assoc, "subscribe", uri, package, "600");
  const int code = perform(assoc, monitor, SipPrimitive::subscribe, record);
  if (code >= 0 || package == EventPackage::Dialog) recordSubscription(assoc, monitor, package, record);
  return code;
}

// Ends the waves. The timer slot is then free to limit the wait for the first notification, which
// is needed only while the request is unanswered.
int endStart(Transaction& monitor) {
  monitor.on_timer = ignore;
  if (!monitor.reported) awaitFirstNotification(monitor);
  return 0;
}

// The third wave needs the pickup feature code, which may still be on its way. It reschedules
// itself up to kMostFeatureCodeWaits times, then gives up on pickup alone: the presence and dialog
// subscriptions stay.
int monitorPickup(Association& assoc, Transaction& monitor, const Element&) {
  auto& start = monitor.fields<PresenceStart>();
  if (featureCode(assoc, kPickupFeature)) {
    for (const auto& buddy : start.waved()) {
      if (const auto uri = subscriptionUris(assoc, buddy).pickup) subscribe(assoc, monitor, *uri, EventPackage::Dialog);
    }
  } else if (start.featcode_retries++ < kMostFeatureCodeWaits) {
    assoc.debug("monitorPickup: waiting for feature code");
    return schedule(monitor, monitorPickup, kFeatureCodeWait);
  } else {
    assoc.error("monitorPickup: giving up waiting for feature code");
  }
  return endStart(monitor);
}

// Refusals are ignored here, unlike in the presence wave. The third wave is scheduled only if at
// least one buddy has a pickup URI.
int monitorDialogs(Association& assoc, Transaction& monitor, const Element&) {
  bool wants_pickup = false;
  for (const auto& buddy : monitor.fields<PresenceStart>().waved()) {
    const auto uris = subscriptionUris(assoc, buddy);
    if (uris.dialog) subscribe(assoc, monitor, *uris.dialog, EventPackage::Dialog);
    wants_pickup |= uris.pickup.has_value();
  }
  return wants_pickup ? schedule(monitor, monitorPickup, kPickupWaveDelay) : endStart(monitor);
}

int cancelItself(Association& assoc, Transaction& monitor, const Element&) { return assoc.cancel(monitor.ID); }

// The subscriptions made so far would be forgotten with the transaction. So it waits for the client to stop it, and in
// the end stops itself.
int failStart(Association& assoc, Transaction& monitor, int code) {
  stoplisten(assoc, monitor);
  finishWithError(assoc, monitor, code, voipAnswer());
  return monitor.fields<Subscriptions>().empty() ? 0 : schedule(monitor, cancelItself, kSubscriptionLinger);
}

// The first refusal ends the start: the remaining buddies are not tried and no later wave is
// scheduled. A buddy without a presence URI is passed over.
int startPresenceMonitoring(Association& assoc, Transaction& monitor, const Element&) {
  for (const auto& buddy : monitor.fields<PresenceStart>().waved()) {
    const auto uri = subscriptionUris(assoc, buddy).presence;
    const int code = uri ? subscribe(assoc, monitor, *uri, EventPackage::Presence) : 0;
    if (code < 0) return failStart(assoc, monitor, code);
  }
  return schedule(monitor, monitorDialogs, kDialogWaveDelay);
}

// Accepts null, so the result of findTransaction can be passed in unchecked.
bool isRunningMonitor(const Transaction* transaction) {
  return transaction != nullptr && transaction->find<PresenceStart>() != nullptr && !transaction->cancelled();
}

// Returns the code of the new subscription, or 0 when none was needed.
int replaceEventSubscription(Association& assoc, Transaction& monitor, const Text& old_uri, const Text& new_uri,
                             EventPackage package) {
  auto& subscriptions = monitor.fields<Subscriptions>();
  const bool old_is_held = old_uri && subscriptions.has(*old_uri, package);
  // A modification that deletes and inserts the same URI keeps the running subscription.
  if (old_is_held && old_uri == new_uri) return 0;

  // A URI that is already held is not subscribed a second time.
  const int code = new_uri && !subscriptions.has(*new_uri, package) ? subscribe(assoc, monitor, *new_uri, package) : 0;
  if (old_is_held) {
    unsubscribe(assoc, monitor, takeOldestSubscription(assoc, monitor, *old_uri, package));
  } else if (old_uri) {
    assoc.warn("replaceEventSubscription: no subscription of ", old_uri);
  }
  return code;
}

// Pairs each insertion with a deletion. Returns the code of the first refused presence subscription, else 0.
int replaceBuddies(Association& assoc, Transaction& monitor, const std::vector<std::string>& deleted,
                   const std::vector<std::string>& inserted) {
  // Both lists are noted before any subscribing, so that the waves still to come skip these
  // buddies.
  auto& modified = monitor.fields<PresenceStart>().modified;
  modified.insert(deleted.begin(), deleted.end());
  modified.insert(inserted.begin(), inserted.end());
  int first_refusal = 0;
  for (std::size_t i = 0; i < std::max(deleted.size(), inserted.size()); ++i) {
    // The shorter list is padded with empty URIs. With one deletion and two insertions, the first
    // pass replaces a buddy and the second only subscribes one.
    const auto gone = i < deleted.size() ? subscriptionUris(assoc, deleted[i]) : BuddyUris();
    const auto come = i < inserted.size() ? subscriptionUris(assoc, inserted[i]) : BuddyUris();
    const int code = replaceEventSubscription(assoc, monitor, gone.presence, come.presence, EventPackage::Presence);
    replaceEventSubscription(assoc, monitor, gone.dialog, come.dialog, EventPackage::Dialog);
    replaceEventSubscription(assoc, monitor, gone.pickup, come.pickup, EventPackage::Dialog);
    // The loop goes on after a refusal, so the remaining buddies are still replaced. Dialog and
    // pickup refusals do not reach the answer.
    if (first_refusal == 0 && code < 0) first_refusal = code;
  }
  return first_refusal;
}

// "pick" withdraws all offers. "blf" forgets everything but the dialogs that are still on offer.
void cleanupDialogCache(Association& assoc, Transaction& monitor, TextView selection) {
  auto& buddystate = monitor.fields<WatchedBuddies>().buddystate;
  decltype(WatchedBuddies::buddystate) on_offer;
  for (auto& [entity, state] : buddystate) {
    if (!state.dialogs) continue;
    Dialogs kept;
    for (auto& [id, record] : *state.dialogs) {
      // A record with a pickup_callid is one that is on offer.
      if (!record.pickup_callid) continue;
      if (containsIgnoreCase(selection, "pick")) {
        assoc.info("cleanupDialogCache: ending the pickup of dialog ", id);
        clear_pickup(assoc, monitor, record);
      } else {
        // The record is copied, because the cache stays in use when "blf" is not selected.
        kept.emplace(id, record);
      }
    }
    if (!kept.empty()) on_offer[entity].dialogs = std::move(kept);
  }
  // Stored presence goes too, as on_offer holds dialogs only. If the selection names both "pick"
  // and "blf", nothing was kept and the cache ends up empty.
  if (containsIgnoreCase(selection, "blf")) buddystate = std::move(on_offer);
}

int modifyPresenceDelayedAnswer(Association& assoc, Transaction& transaction, const Element&) {
  linger(transaction, kSubscriptionLinger);
  return finishWithOutcome(assoc, transaction, transaction.fields<PresenceModification>().first_refusal, voipAnswer());
}

int stopPresenceDelayedAnswer(Association& assoc, Transaction& transaction, const Element&) {
  auto& stop = transaction.fields<PresenceStop>();
  // The monitor is looked up again at each poll, since it may have ended in the meantime. That
  // counts as stopped, just like one without subscriptions.
  const auto* monitor = assoc.findTransaction(stop.transid);
  const auto* subscriptions = monitor != nullptr ? monitor->find<Subscriptions>() : nullptr;
  if (subscriptions != nullptr && !subscriptions->empty() && stop.delaycnt++ < kMostStopPolls) {
    return schedule(transaction, stopPresenceDelayedAnswer, kStopPollInterval);
  }
  linger(transaction, kSubscriptionLinger);
  // The answer is 0 even when the polls ran out with subscriptions left.
  return finish(assoc, transaction, 0, voipAnswer());
}

}  // namespace

int monitorPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!parameters) return finish(assoc, transaction, kMandatoryParameterMissing, voipAnswer());
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  auto& buddylist = transaction.fields<PresenceStart>().buddylist;
  buddylist = readBuddies(assoc, parameters, "buddyUri");
  // The monitor takes the notifications of its buddies for as long as it lives, whatever it holds of them.
  for (const auto& buddy : buddylist) assoc.gateway().followNotifications(transaction, UriRule::Equals, buddy, true);
  // Fetched now so that the code can be there by the time of the pickup wave.
  if (!featureCode(assoc, kPickupFeature)) fetchFeatureCodes(assoc, transaction);

  // These slots must be set before the first wave: notifications go through on_event, and a
  // cancellation has to end the subscriptions made so far.
  transaction.on_event = PresenceEvent;
  transaction.on_cancel = stopEventSubscriptions;
  transaction.reported = false;
  listen(assoc, transaction, newParameter("buddylist"));
  return schedule(transaction, startPresenceMonitoring, kPresenceWaveDelay);
}

int modifyPresenceMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("transactionID");
  if (!id) return finish(assoc, transaction, kMandatoryParameterMissing, voipAnswer());
  auto* monitor = assoc.findTransaction(id);
  if (!isRunningMonitor(monitor)) return finish(assoc, transaction, kNoSuchTransaction, voipAnswer());

  const auto inserted = readBuddies(assoc, parameters, "insertBuddy");
  // The subscriptions belong to the monitor, while the outcome is kept on the modifying
  // transaction, which gives the answer.
  transaction.fields<PresenceModification>().first_refusal =
      replaceBuddies(assoc, *monitor, readBuddies(assoc, parameters, "deleteBuddy"), inserted);
  if (const auto selection = parameters.getChildText("cleanupCache")) cleanupDialogCache(assoc, *monitor, selection);

  // Without insertions there is no new subscription that could be refused, so the answer is 0 at
  // once.
  if (inserted.empty()) return finish(assoc, transaction, 0, voipAnswer());
  return schedule(transaction, modifyPresenceDelayedAnswer, kModificationDelay);
}

int refreshPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("transactionID");
  for (auto* monitor : assoc.listTransactions()) {
    // A missing or empty ID selects all running monitors.
    if (!isRunningMonitor(monitor) || (nonEmpty(id) && id != monitor->ID)) continue;
    for (const auto& [entity, state] : monitor->fields<WatchedBuddies>().buddystate) {
      // The reports go out on the refreshing transaction, so each carries the ID of the monitor
      // that it belongs to.
      indicate_presence(assoc, transaction, entity, state.presence, state.dialogs, monitor->ID);
    }
  }
  return finish(assoc, transaction, 0, voipAnswer());
}

int stopPresenceMonitor(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = parameters.getChildText("transactionID");
  if (!id) return finish(assoc, transaction, kMandatoryParameterMissing, voipAnswer());
  if (const int code = assoc.cancel(*id); code < 0) return finish(assoc, transaction, code, voipAnswer());
  transaction.fields<PresenceStop>().transid = *id;
  // The monitor ends its subscriptions one by one, so the answer waits until they are gone or the
  // polls run out.
  return schedule(transaction, stopPresenceDelayedAnswer, kStopPollInterval);
}

}  // namespace pal::pjsip
