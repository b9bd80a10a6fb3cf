/*
 * Turns the buddies of a request into dial forms, and one buddy into up to three subscription
 * URIs. The user part and the provisioned mode together decide which server list stands in for the
 * buddy, and a chosen list replaces only the user part of the buddy's URI.
 */
#include "voip/subscriptions/buddy_uris.hpp"

#include "main/dialling/canonical.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "main/dialling/uri.hpp"
#include "voip/subscriptions/feature_codes.hpp"

namespace pal::pjsip {
namespace {

// `mode` is provisioning's PICKUP_SUBSCRIBE in lower case: the list on which the server announces pickups.
struct Buddy {
  // Borrowed from the caller of subscriptionUris, so a Buddy must not outlive that text.
  std::string_view uri;
  UriParts parts;
  std::string mode;

  std::string withUser(std::string_view user) const {
    auto changed = parts;
    changed.user = user;
    return changed.joined();
  }
  bool isFavorites() const {
    return parts.user == "favorites" || parts.user == "favpickup" || parts.user == "favPickup";
  }
};

struct DialogUris {
  Text dialog;
  bool with_pickup = false;
};

Text getPresenceSubscriptionUri(const Buddy& buddy) {
  const auto& user = buddy.parts.user;
  if (user == "pickup") return std::nullopt;
  if (user == "blfpickup" || user == "blfPickup") return buddy.withUser("groups");
  if (!buddy.isFavorites()) return Text(buddy.uri);
  // Only the favpickup and favorites modes use the favorites list; in the others even the user
  // favorites is watched through groups.
  if (buddy.mode != "favpickup" && buddy.mode != "favorites") return buddy.withUser("groups");
  return user == "favorites" ? Text(buddy.uri) : buddy.withUser("favorites");
}

DialogUris getDialogSubscriptionUris(const Buddy& buddy) {
  const auto& user = buddy.parts.user;
  if (user == "pickup") return {.with_pickup = true};
  if (buddy.mode == "favpickup") {
    // In this mode pickups are announced on the favpickup list itself, so favorites needs no
    // separate pickup subscription, while groups still does.
    if (buddy.isFavorites()) return {.dialog = buddy.withUser("favpickup")};
    return {.dialog = Text(buddy.uri), .with_pickup = user == "groups"};
  }
  if (buddy.mode == "blfpickup") {
    return {.dialog = user == "groups" || buddy.isFavorites() ? buddy.withUser("blfpickup") : Text(buddy.uri)};
  }
  // In the remaining modes the pickup lists give way to the plain ones: blfpickup becomes groups,
  // with pickup subscribed apart.
  if (equalsIgnoreCase(user, "favpickup")) return {.dialog = buddy.withUser("favorites"), .with_pickup = true};
  if (equalsIgnoreCase(user, "blfpickup")) return {.dialog = buddy.withUser("groups"), .with_pickup = true};
  return {.dialog = Text(buddy.uri), .with_pickup = user == "groups" || user == "favorites"};
}

}  // namespace

std::vector<std::string> readBuddies(const Association& assoc, const Element& parameters, std::string_view name) {
  std::vector<std::string> buddies;
  for (const auto& buddy : parameters.children(name)) {
    if (buddy.textView().empty()) continue;
    buddies.push_back(pjsip::from_canonical(assoc, pal::to_canonical(assoc, buddy.textView())));
  }
  return buddies;
}

BuddyUris subscriptionUris(const Association& assoc, std::string_view buddy) {
  const Buddy named{buddy, split_uri(buddy), toLower(assoc.getChild("provisioning", "PICKUP_SUBSCRIBE").textView())};
  const auto dialogs = getDialogSubscriptionUris(named);
  BuddyUris uris{.presence = getPresenceSubscriptionUri(named), .dialog = dialogs.dialog};
  if (dialogs.with_pickup) {
    // A known code 97 gives the user *97; without one it is *PICKUP_CALL.
    uris.pickup = named.withUser(concat('*', featureCode(assoc, kPickupFeature).value_or(std::string(kPickupFeature))));
  }
  return uris;
}

}  // namespace pal::pjsip
