/*
 * Receives the notifications of a presence monitor, updates what it knows of each buddy and
 * reports the result. PresenceEvent drops those of foreign subscriptions, hands the documents of
 * an active one to takeDocuments and reports a terminated one as lost. Presence and dialog
 * documents update the same buddystate entry, found by entity, so a report on either kind can draw
 * on the stored dialogs. A dialog document is first given a purpose, which also decides whether a
 * "Presence" report follows.
 */
#include "voip/subscriptions/presence_event.hpp"

#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/report.hpp"
#include "voip/subscriptions/dialog_document.hpp"
#include "voip/subscriptions/pickup_offer.hpp"
#include "voip/subscriptions/presence_document.hpp"
#include "voip/subscriptions/presence_report.hpp"
#include "voip/subscriptions/subscriptions.hpp"

namespace pal::pjsip {
namespace {

// The report shows what this document says. The stored state also keeps what earlier ones said.
void update_presence(Association& assoc, Transaction& monitor, const std::string& entity, const Element& document) {
  auto& stored = monitor.fields<WatchedBuddies>().buddystate[entity];
  update_presence_state(assoc, stored.presence, document);
  // Reading again into an empty Presence leaves out, say, a contact known only from an earlier
  // document. refreshPresence reports the stored state instead.
  Presence told;
  update_presence_state(assoc, told, document);
  indicate_presence(assoc, monitor, entity, told, stored.dialogs);
}

void update_dlginfo(Association& assoc, Transaction& monitor, const std::string& entity, const Element& document,
                    DialogPurpose purpose) {
  auto& dialogs = monitor.fields<WatchedBuddies>().buddystate[entity].dialogs;
  // The first dialog document creates the map, even if no dialog ends up in it. While the map
  // exists, consolidate_presence starts from "ONLINE" instead of "OFFLINE" and gives a call state.
  update_dlginfo_state(assoc, monitor, dialogs ? *dialogs : dialogs.emplace(), document, purpose);
  // The empty Presence keeps basic status, forwarding and activity out of this report, which is
  // about calls.
  if (purpose != DialogPurpose::Pickup) indicate_presence(assoc, monitor, entity, {}, dialogs);
}

DialogPurpose announcedPurpose(std::string_view purpose) {
  if (purpose == "pickup") return DialogPurpose::Pickup;
  if (purpose == "blf+pickup") return DialogPurpose::BlfAndPickup;
  return purpose == "transfer_pickup" ? DialogPurpose::TransferPickup : DialogPurpose::Blf;
}

// Judges by the list's URI and the document's content. The transfer test comes first, so a
// document that passes both "allUsers@" tests counts as a transfer pickup. Without a result, the
// caller uses the purpose that the event announces.
std::optional<DialogPurpose> purposeOfList(const Association& assoc, TextView uri, std::string_view entity,
                                           const Element& document) {
  if (contains(uri, "allUsers@")) {
    if (isTransferPickupEvent(assoc, entity, document)) return DialogPurpose::TransferPickup;
    if (isAllUsersPickupEvent(assoc, document)) return DialogPurpose::BlfAndPickup;
  }
  if ((contains(uri, "blfpickup@") || contains(uri, "favpickup@")) && isBlfPickupEvent(document)) {
    return DialogPurpose::BlfAndPickup;
  }
  return std::nullopt;
}

Text entityOf(const Association& assoc, const Element& document, const Text& previous, std::string_view complaint) {
  const auto named = document.getAttr("entity");
  // This is logged even when the previous entity can stand in for the missing one.
  if (!named) assoc.error(complaint);
  return firstPresent(named, previous);
}

void takeDocuments(Association& assoc, Transaction& monitor, const Notification& notification, const Element& event) {
  auto entity = notification.entity;
  if (const auto document = event.getChild("body", "presence")) {
    entity = entityOf(assoc, document, entity, "PresenceEvent: no entity attr");
    if (entity) update_presence(assoc, monitor, *entity, document);
  }
  if (const auto document = event.getChild("body", "dialog-info")) {
    // One event may carry both documents. The entity of the presence document then serves a dialog
    // document that names none.
    entity = entityOf(assoc, document, entity, "DialogEvent: no entity attr");
    if (!entity) return;
    const auto purpose = purposeOfList(assoc, notification.uri, *entity, document);
    update_dlginfo(assoc, monitor, *entity, document,
                   purpose.value_or(announcedPurpose(event.getChild("purpose").textView())));
  }
}

void reportLoss(Association& assoc, Transaction& monitor, const Notification& notification) {
  const auto information = newInformation();
  replace_uri_and_number(assoc, information, "buddy", pjsip::to_canonical(assoc, notification.uri));
  information.appendText("sipStatus", notification.sip_status);
  progress(assoc, monitor, "SubscriptionLost", withStack(information));
}

}  // namespace

int PresenceEvent(Association& assoc, Transaction& monitor, const Element& event) {
  const Notification notification(event);
  // It takes the notifications of its buddies and of every subscription that it holds.
  if (notification.uri && !Gateway::takesNotification(monitor, *notification.uri)) {
    assoc.debug("PresenceEvent: not my subscription");
  } else if (notification.active) {
    takeDocuments(assoc, monitor, notification, event);
    // The first active notification answers the monitor's request, after its documents have been
    // reported. Later calls do nothing once the monitor is marked as reported.
    answerMonitor(assoc, monitor, 0);
  } else if (notification.terminated) {
    reportLoss(assoc, monitor, notification);
  }
  return 0;
}

}  // namespace pal::pjsip
