/*
 * Keeps the subscriptions of a monitor and carries out their requests, notifications and orderly
 * end. Each one gets a rising serial number and stands in two containers: records_ finds the
 * newest by serial, index_ the oldest of a URI and package. Both must change together, which
 * recordSubscription and take see to. Stopping is a chain of timer steps, each of which ends one
 * subscription, and the monitor's request is answered at most once along the way.
 */
#include "voip/subscriptions/subscriptions.hpp"

#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr auto kFirstNotificationWait = 34'000ms;
constexpr auto kUnsubscribeInterval = 10ms;

// A second cancellation must not stop the timer that ends the remaining subscriptions.
int keepUnsubscribing(Association&, Transaction& monitor, const Element&) {
  monitor.keepTimer();
  return 0;
}

// Runs when the wait for the first notification is over. An unanswered monitor gets a timeout and
// is cancelled, which also ends its subscriptions.
int check_presence_notify(Association& assoc, Transaction& monitor, const Element&) {
  monitor.on_timer = ignore;
  if (monitor.reported) return 0;
  answerMonitor(assoc, monitor, kTimeout);
  return assoc.cancel(monitor.ID);
}

}  // namespace

bool Subscriptions::has(std::string_view uri, EventPackage package) const {
  return findOldest(uri, package) != nullptr;
}

void recordSubscription(Association& assoc, Transaction& monitor, EventPackage package, const Element& record,
                        bool by_its_uri) {
  auto& subscriptions = monitor.fields<Subscriptions>();
  const auto serial = subscriptions.next_serial_++;
  // The URI is read back from the record's "To", so the key matches what was requested.
  const Subscriptions::Key key{record.getChild("To").textView(), package, serial};
  subscriptions.index_.insert(key);
  subscriptions.records_.emplace(serial, Subscriptions::Held{key, record, by_its_uri});
  // The flag is stored with the record, so that take stops following exactly those URIs that were
  // followed here.
  if (by_its_uri) assoc.gateway().followNotifications(monitor, UriRule::Equals, std::get<std::string>(key), true);
}

Element Subscriptions::take(Association& assoc, Transaction& monitor, Serial serial) {
  // The serial must be held, since an empty node has no mapped value to read. The extracted node
  // keeps key and record alive after both containers have let go of them.
  const auto node = records_.extract(serial);
  index_.erase(node.mapped().key);
  const auto& [key, record, by_its_uri] = node.mapped();
  if (by_its_uri) assoc.gateway().followNotifications(monitor, UriRule::Equals, std::get<std::string>(key), false);
  return record;
}

Element takeOldestSubscription(Association& assoc, Transaction& monitor, std::string_view uri, EventPackage package) {
  auto& subscriptions = monitor.fields<Subscriptions>();
  const auto* key = subscriptions.findOldest(uri, package);
  // An empty Element tells the caller that nothing was held.
  return key != nullptr ? subscriptions.take(assoc, monitor, std::get<Subscriptions::Serial>(*key)) : Element();
}

Element takeNewestSubscription(Association& assoc, Transaction& monitor) {
  auto& subscriptions = monitor.fields<Subscriptions>();
  if (subscriptions.empty()) return {};
  return subscriptions.take(assoc, monitor, subscriptions.records_.rbegin()->first);
}

const Subscriptions::Key* Subscriptions::findOldest(std::string_view uri, EventPackage package) const {
  // Serial 0 sorts before or level with any other of the same URI and package. With serials 3 and
  // 7 held, the search lands on 3. With none held it lands on another key or the end, hence the
  // tests below.
  const auto found = index_.lower_bound(Key{uri, package, 0});
  if (found == index_.end() || std::get<std::string>(*found) != uri) return nullptr;
  return std::get<EventPackage>(*found) == package ? &*found : nullptr;
}

// The record serves twice: as the subscribe request and, kept by the monitor, as the pattern for
// the unsubscribe request.
Element newSubscription(const Association& assoc, std::string_view kind, std::string_view uri, EventPackage package,
                        std::string_view fallback_expires) {
  const bool presence = package == EventPackage::Presence;
  auto record = newParameter(kind);
  record.appendText("To", uri);
  record.appendText("Event", presence ? "presence" : "dialog");
  record.appendText("Accept", presence ? "application/pidf+xml" : "application/dialog-info+xml");
  record.appendText("Expires",
                    assoc.getChildText("server", "sipSubscribeInterval").value_or(std::string(fallback_expires)));
  record.appendChild(assoc.getChild("identification", "sharingInstance"));
  return record;
}

void unsubscribe(Association& assoc, Transaction& monitor, const Element& record) {
  // Works on a copy, so the record passed in keeps its expiry. An expiry of 0 is how SIP ends a
  // subscription.
  const auto request = record.cloneElement("unsubscribe");
  request.replaceText("Expires", "0");
  perform(assoc, monitor, SipPrimitive::unsubscribe, request);
}

int SubscriptionEvent(Association& assoc, Transaction& monitor, const Element& event) {
  return runSlot(monitor.on_event, assoc, monitor, event);
}

// The entity falls back on the URI, so uri must be declared before entity in the class: members
// are initialised in that order. Any subscription state that starts with "A" counts as active.
Notification::Notification(const Element& event)
    : uri(firstPresent(event.getChild("buddy_uri"), event.getChild("uri")).getText()),
      entity(firstPresent(event.getChildText("entity"), uri)),
      active(event.getChild("subscription").textView().starts_with('A')),
      terminated(event.getChild("subscription").textView() == "TERMINATED") {
  const auto code = event.getChildText("term_code");
  const auto reason = event.getChildText("term_reason");
  // Needs both parts; a code without a reason gives no status.
  if (code && reason) sip_status = *code + *reason;
}

void answerMonitor(Association& assoc, Transaction& monitor, const ResultCode& code) {
  if (!monitor.reported) finish(assoc, monitor, code, voipAnswer());
}

// Takes over the timer slot, so it must not be called while a wave is still scheduled there.
void awaitFirstNotification(Transaction& monitor) {
  monitor.on_timer = check_presence_notify;
  monitor.restartTimer(kFirstNotificationWait);
}

// Ends one subscription per call, newest first, and calls itself through the timer until none is
// left. With three held, the first ends at once, the second after about 10 ms and the third after
// about 20 ms, when the monitor is also answered if it was not before.
int stopEventSubscriptions(Association& assoc, Transaction& monitor, const Element&) {
  stoplisten(assoc, monitor);
  monitor.on_cancel = keepUnsubscribing;
  if (const auto record = takeNewestSubscription(assoc, monitor)) unsubscribe(assoc, monitor, record);

  if (monitor.fields<Subscriptions>().empty()) {
    answerMonitor(assoc, monitor, kMonitorCancelled);
    linger(monitor, kSubscriptionLinger);
  } else {
    // Also displaces a subscription wave that was still due, so no new subscriptions are made
    // while these end.
    monitor.on_timer = stopEventSubscriptions;
    monitor.restartTimer(kUnsubscribeInterval);
  }
  return 0;
}

}  // namespace pal::pjsip
