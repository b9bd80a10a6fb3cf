// What the presence and feature monitors share: their SIP subscriptions, the wait for the first notification, and
// their end.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// How long a monitor, or a request that has changed or stopped one, stays listed when it is done.
inline constexpr auto kSubscriptionLinger = 34'000ms;

enum class EventPackage : std::uint8_t { Presence, Dialog };

/// On a monitor: the subscriptions that it has sent and not ended, refused ones too. The same one may be held more
/// than once. A monitor takes the notifications of what it holds, so the gateway is told of each record that comes or
/// goes: only the functions below change them.
class Subscriptions {
 public:
  bool empty() const { return records_.empty(); }
  bool has(std::string_view uri, EventPackage package) const;

 private:
  using Serial = std::uint64_t;
  using Key = std::tuple<std::string, EventPackage, Serial>;
  struct Held {
    Key key;
    Element record;
    bool by_its_uri;
  };

  friend void recordSubscription(Association&, Transaction&, EventPackage, const Element&, bool);
  friend Element takeOldestSubscription(Association&, Transaction&, std::string_view, EventPackage);
  friend Element takeNewestSubscription(Association&, Transaction&);

  const Key* findOldest(std::string_view uri, EventPackage package) const;
  Element take(Association& assoc, Transaction& monitor, Serial serial);

  std::map<Serial, Held> records_;
  std::set<Key> index_;
  Serial next_serial_ = 0;
};

/// Keeps the record of a subscription that went out on the monitor. While it holds the record, the monitor takes the
/// notifications of its URI; `by_its_uri` is false when another of its rules takes them already.
void recordSubscription(Association& assoc, Transaction& monitor, EventPackage package, const Element& record,
                        bool by_its_uri = true);
/// These remove a record and return it. Absent when there is none.
Element takeOldestSubscription(Association& assoc, Transaction& monitor, std::string_view uri, EventPackage package);
Element takeNewestSubscription(Association& assoc, Transaction& monitor);

/// The argument of `subscribe`, of the given kind. `fallback_expires` holds when the server section names no interval.
Element newSubscription(const Association& assoc, std::string_view kind, std::string_view uri, EventPackage package,
                        std::string_view fallback_expires);
void unsubscribe(Association& assoc, Transaction& monitor, const Element& record);

/// The host's entry for every notification.
int SubscriptionEvent(Association& assoc, Transaction& monitor, const Element& event);

/// A notification's envelope.
struct Notification {
  explicit Notification(const Element& event);

  Text uri;
  Text entity;
  bool active;
  bool terminated;
  Text sip_status;  ///< Why it was terminated.
};

/// Gives the monitor its one result, unless it has given one.
void answerMonitor(Association& assoc, Transaction& monitor, const ResultCode& code);

/// Arms the time after which a monitor that has no result gets "TIMEOUT" and is cancelled.
void awaitFirstNotification(Transaction& monitor);

/// The cancel handler of the monitors. It ends their subscriptions one at a time, newest first.
int stopEventSubscriptions(Association& assoc, Transaction& monitor, const Element& element);

}  // namespace pal::pjsip
