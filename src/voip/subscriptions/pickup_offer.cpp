/*
 * Decides whether a dialog document shows a call that can be picked up, and tells the client when
 * an offer begins and ends. An offer lives in the record's pickup_callid: indicate_pickup sets it
 * and reports Delivered, and clear_pickup takes it and reports ConnectionCleared with the same
 * call id. The event checks change nothing; they look for an incoming call in the early state and
 * differ in what else must hold.
 */
#include "voip/subscriptions/pickup_offer.hpp"

#include <algorithm>
#include <array>

#include "main/core/shared_fields.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/settings.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "main/dialling/uri.hpp"
#include "voip/report.hpp"
#include "voip/subscriptions/feature_codes.hpp"

namespace pal::pjsip {
namespace {

bool isEarlyIncoming(const Element& dialog) {
  return dialog.getName() == "dialog" && equalsIgnoreCase(dialog.getAttr("direction"), "recipient") &&
         equalsIgnoreCase(dialog.getChildText("state"), "early");
}

bool hasEarlyIncoming(const Association& assoc, const Element& document) {
  return std::ranges::any_of(document.children(), [&](const Element& child) {
    assoc.info("pickup: ", child.getName(), " ", child.getAttr("id"), ", direction ", child.getAttr("direction"),
               ", state ", child.getChildText("state"));
    return isEarlyIncoming(child);
  });
}

// An extension has the internal prefix in a canonical URI, and never in an entity.
std::string canonicalUser(std::string_view uri) {
  const auto user = split_uri(uri).user;
  // Cuts one character, the prefix, so that the user can be compared with an entity's.
  return user.starts_with(DiallingSettings::internalPrefix) ? user.substr(1) : user;
}

// The calls being handed over, which a pickup by the entity would take.
constexpr std::array kHandoverMethods = {std::string_view("transferCall"), std::string_view("deflectCall")};

bool matchTransferPickupEvent(const Association& assoc, const Transaction& other, std::string_view entity) {
  const auto* handover = other.find<PickupHandover>();
  if (handover == nullptr) return false;

  const auto entity_user = split_uri(entity).user;
  const auto isEntity = [&](std::string_view user) {
    if (user != entity_user) assoc.info("matchTransferPickupEvent: ", entity_user, " is not ", user);
    return user == entity_user;
  };
  // The pickup URIs lose their prefix first, while the transfer URI is compared by its user part
  // as it stands. One match is enough.
  return (handover->pickup_uri && isEntity(canonicalUser(*handover->pickup_uri))) ||
         (handover->transfer_uri && isEntity(split_uri(*handover->transfer_uri).user)) ||
         std::ranges::any_of(handover->pickup_uris, isEntity, canonicalUser);
}

Text pickupCallId(const Association& assoc, const Element& dialog) {
  for (const std::string_view attribute : {"call-id", "local-tag", "remote-tag"}) {
    // All three parts are needed to name the dialog: a, b and c give a;local-tag=b;remote-tag=c.
    if (dialog.getAttr(attribute)) continue;
    assoc.error("indicate_pickup: ", attribute, " missing");
    return std::nullopt;
  }
  return concat(dialog.getAttr("call-id"), ";local-tag=", dialog.getAttr("local-tag"),
                ";remote-tag=", dialog.getAttr("remote-tag"));
}

void appendParty(const Association& assoc, const Element& information, std::string_view prefix, std::string_view uri) {
  replace_uri_and_number(assoc, information, prefix, pjsip::to_canonical(assoc, uri));
}

}  // namespace

Text get_dialog_uri(const Element& dialog, std::string_view side) {
  return firstPresent(dialog.getChild(side, "target").getAttr("uri"), dialog.getChildText(side, "identity"));
}

Text get_dialog_display(const Element& dialog, std::string_view side) {
  return dialog.getChild(side, "identity").getAttr("display");
}

bool isTransferPickupEvent(const Association& assoc, std::string_view entity, const Element& document) {
  const auto matches = [&](const Transaction* other) { return matchTransferPickupEvent(assoc, *other, entity); };
  // The handovers come first, so with no matching transfer or deflection the document is neither
  // searched nor logged.
  return std::ranges::any_of(assoc.listTransactionsOfMethods(kHandoverMethods), matches) &&
         hasEarlyIncoming(assoc, document);
}

bool isAllUsersPickupEvent(const Association& assoc, const Element& document) {
  return hasEarlyIncoming(assoc, document);
}

bool isBlfPickupEvent(const Element& document) {
  return std::ranges::any_of(document.children(), [](const Element& dialog) {
    // Both must hold for the same dialog; a pickable one that is already confirmed does not count.
    return isEarlyIncoming(dialog) && containsTrue(dialog.getAttr("x-pickable"));
  });
}

void indicate_pickup(Association& assoc, Transaction& monitor, DialogRecord& record, const Element& dialog,
                     std::string_view cause) {
  // Nothing is stored without the pickup code, so a later early document can still make the offer
  // once the code is known.
  if (!featureCode(assoc, kPickupFeature)) return;
  if (record.pickup_callid) {
    assoc.debug("indicate_pickup: ", record.pickup_callid, " is on offer already");
    return;
  }
  const auto call_id = pickupCallId(assoc, dialog);
  const auto local = get_dialog_uri(dialog, "local");
  const auto remote = get_dialog_uri(dialog, "remote");
  // The record is still untouched here, so an incomplete dialog can be offered when a fuller
  // document comes.
  if (!call_id || !local || !remote || !isEarlyIncoming(dialog)) return;

  // Once this is set, a repeated early document ends at the check above instead of delivering the
  // call twice.
  record.pickup_callid = call_id;
  const auto information =
      newInformation({newElement("callID", *call_id), newElement("deviceID", before(*local, ";"))});
  appendParty(assoc, information, "originating", *remote);
  information.appendText("originatingDisplayName", get_dialog_display(dialog, "remote"));
  appendParty(assoc, information, "destination", *local);
  // The local side is both the called and the ringing party, so one URI fills both.
  appendParty(assoc, information, "alerting", *local);
  information.appendText("callDirection", "INBOUND");
  information.appendText("pickup", cause);
  progress(assoc, monitor, "Delivered", withStack(information));
}

void clear_pickup(Association& assoc, Transaction& monitor, DialogRecord& record, const Element& dialog) {
  // Takes the id and empties the field in one step, so a second call reports nothing.
  const auto call_id = std::exchange(record.pickup_callid, std::nullopt);
  if (!call_id) return;
  const auto information = newInformation({newElement("callID", *call_id)});
  // dropUnnamed has no dialog element to give, and its report then names neither device nor
  // destination.
  if (const auto local = get_dialog_uri(dialog, "local")) {
    information.appendText("deviceID", before(*local, ";"));
    appendParty(assoc, information, "destination", *local);
  }
  progress(assoc, monitor, "ConnectionCleared", withStack(information));
}

}  // namespace pal::pjsip
