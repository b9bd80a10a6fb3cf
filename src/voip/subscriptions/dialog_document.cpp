/*
 * Merges one dialog document into the known dialogs, and makes or withdraws pickup offers as the
 * states change. The dialogs it names are applied first, and only a full document then drops those
 * it left out. Busy-lamp and pickup documents can share the same records, so the purpose decides
 * which may set a state or remove a record.
 */
#include "voip/subscriptions/dialog_document.hpp"

#include <set>

#include "voip/subscriptions/pickup_offer.hpp"

namespace pal::pjsip {
namespace {

class DialogUpdate {
 public:
  DialogUpdate(Association& assoc, Transaction& monitor, Dialogs& dialogs, DialogPurpose purpose)
      : assoc_(assoc), monitor_(monitor), dialogs_(dialogs), purpose_(purpose) {}

  void apply(const Element& dialog) {
    const auto id = dialog.getAttr("id");
    const auto state = dialog.getChildText("state");
    if (!id || !state) return;
    assoc_.info("update_dlginfo_state: dialog ", id, " is ", state);
    named_.insert(*id);
    if (containsIgnoreCase(state, "term")) {
      end(*id, dialog);
    } else if (containsIgnoreCase(state, "early")) {
      offer(store(*id, *state, dialog), dialog);
    } else if (purpose_ != DialogPurpose::Pickup || dialogs_.contains(*id)) {
      // Any other state, such as confirmed, ends the offer. A pickup document adds no record for a
      // dialog that was not known.
      clear_pickup(assoc_, monitor_, store(*id, *state, dialog), dialog);
    }
  }

  void dropUnnamed() {
    for (auto known = dialogs_.begin(); known != dialogs_.end();) {
      auto& [id, record] = *known;
      if (named_.contains(id) || !hasSayOver(record)) {
        ++known;
        continue;
      }
      assoc_.info("update_dlginfo_state: dialog ", id, " disappeared");
      // Withdrawn before the erase, which destroys the record that holds the offer's call id.
      clear_pickup(assoc_, monitor_, record);
      known = dialogs_.erase(known);
    }
  }

 private:
  bool hasSayOver(const DialogRecord& record) const {
    return purpose_ != DialogPurpose::Pickup || record.state == kPickupDialogState;
  }

  void end(const std::string& id, const Element& dialog) {
    const auto known = dialogs_.find(id);
    if (known == dialogs_.end()) return;
    // The offer goes in any case, but a record whose state came from a busy-lamp document outlives
    // a pickup document's terminated.
    clear_pickup(assoc_, monitor_, known->second, dialog);
    if (hasSayOver(known->second)) dialogs_.erase(known);
  }

  DialogRecord& store(const std::string& id, std::string_view state, const Element& dialog) {
    // A new record starts as pickup and a pickup document leaves it so; any other purpose writes
    // the real state, say early.
    auto& record = dialogs_.try_emplace(id, DialogRecord{.state = std::string(kPickupDialogState)}).first->second;
    if (purpose_ != DialogPurpose::Pickup) record.state = state;
    if (auto uri = get_dialog_uri(dialog, "remote")) {
      record.remote_uri = std::move(uri);
      record.remote_display = get_dialog_display(dialog, "remote");
    }
    return record;
  }

  void offer(DialogRecord& record, const Element& dialog) {
    if (purpose_ == DialogPurpose::Blf) return;
    indicate_pickup(assoc_, monitor_, record, dialog,
                    purpose_ == DialogPurpose::TransferPickup ? "transfer" : "possible");
  }

  Association& assoc_;
  Transaction& monitor_;
  Dialogs& dialogs_;
  DialogPurpose purpose_;
  std::set<std::string> named_;
};

}  // namespace

void update_dlginfo_state(Association& assoc, Transaction& monitor, Dialogs& dialogs, const Element& document,
                          DialogPurpose purpose) {
  DialogUpdate update(assoc, monitor, dialogs, purpose);
  for (const auto& dialog : document.children("dialog")) update.apply(dialog);
  // A partial document lists changes only, so a dialog missing from it may still exist.
  if (equalsIgnoreCase(document.getAttr("state"), "full")) update.dropUnnamed();
}

}  // namespace pal::pjsip
