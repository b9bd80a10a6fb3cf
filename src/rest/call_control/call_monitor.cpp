#include "rest/call_control/call_monitor.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "host/lookup_check.hpp"
#include "main/dialling/party.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "rest/monitor_support.hpp"
#include "rest/reload_request.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kMonitorMethod = "monitorCalls";

// The transfers that follow each dialog: their IDs, and when each began to follow. An entry of a transfer that has
// ended, or of an ID that another transfer has taken since, is dropped when it is next read, and all are read once the
// record has doubled since they last were, so that it grows only with the live transfers.
struct TransferFollowers {
  struct Entry {
    std::uint64_t begun;
    std::string id;
  };
  std::uint64_t begun = 0;
  std::size_t entries = 0;
  std::size_t entries_when_swept = 0;
  std::map<std::string, std::vector<Entry>, std::less<>> by_dialog;
};

constexpr std::size_t kFewestEntriesToSweep = 16;

// The live transfers of the entries; the others' entries go.
void readFollowers(Association& assoc, TransferFollowers& followers, std::vector<TransferFollowers::Entry>& entries,
                   std::vector<std::pair<std::uint64_t, Transaction*>>& live) {
  const auto before = entries.size();
  std::erase_if(entries, [&](const TransferFollowers::Entry& entry) {
    auto* transfer = assoc.findTransaction(entry.id);
    const auto* watch = transfer != nullptr ? transfer->find<TransferWatch>() : nullptr;
    if (watch == nullptr || watch->begun != entry.begun) return true;
    live.emplace_back(entry.begun, transfer);
    return false;
  });
  followers.entries -= before - entries.size();
}

void sweep(Association& assoc, TransferFollowers& followers) {
  std::vector<std::pair<std::uint64_t, Transaction*>> live;
  for (auto dialog = followers.by_dialog.begin(); dialog != followers.by_dialog.end();) {
    readFollowers(assoc, followers, dialog->second, live);
    dialog = dialog->second.empty() ? followers.by_dialog.erase(dialog) : std::next(dialog);
  }
  followers.entries_when_swept = followers.entries;
}

// Every live transaction through its own watch, in the order in which they began to follow.
std::vector<Transaction*> scanFollowers(Association& assoc, TextView dialog, TextView second_dialog) {
  std::vector<std::pair<std::uint64_t, Transaction*>> following;
  for (auto* transaction : assoc.listTransactions()) {
    const auto* watch = transaction->find<TransferWatch>();
    if (watch != nullptr && (watch->follows(dialog) || watch->follows(second_dialog))) {
      following.emplace_back(watch->begun, transaction);
    }
  }
  std::ranges::sort(following);
  std::vector<Transaction*> transfers;
  transfers.reserve(following.size());
  for (const auto& [begun, transfer] : following) transfers.push_back(transfer);
  return transfers;
}

// Those that follow either dialog, in the order in which they began to.
std::vector<Transaction*> followersOf(Association& assoc, TextView dialog, TextView second_dialog) {
  auto& followers = assoc.fields<TransferFollowers>();
  std::vector<std::pair<std::uint64_t, Transaction*>> live;
  for (const auto named : {dialog, second_dialog}) {
    if (!named) continue;
    const auto entries = followers.by_dialog.find(*named);
    if (entries == followers.by_dialog.end()) continue;
    readFollowers(assoc, followers, entries->second, live);
    if (entries->second.empty()) followers.by_dialog.erase(entries);
  }
  std::ranges::sort(live);
  const auto copies = std::ranges::unique(live);
  live.erase(copies.begin(), copies.end());
  std::vector<Transaction*> transfers;
  transfers.reserve(live.size());
  for (const auto& [begun, transfer] : live) transfers.push_back(transfer);
  if constexpr (kCheckLookups) {
    checkLookup("transfer followers", transfers, scanFollowers(assoc, dialog, second_dialog),
                concat("dialogs ", dialog.value_or("none"), " and ", second_dialog.value_or("none")));
  }
  return transfers;
}

struct Direction {
  std::string_view callDirection;
  std::string_view party;  // The prefix of the other party's triple.
};

constexpr Direction kInbound = {"INBOUND", "originating"};
constexpr Direction kOutbound = {"OUTBOUND", "destination"};
constexpr Direction kUnknownDirection = {"", "peer"};

Direction directionOf(TextView direction) {
  if (startsWithAnyOf(direction, "Ii")) return kInbound;
  return startsWithAnyOf(direction, "Oo") ? kOutbound : kUnknownDirection;
}

Element callReport(const Association& assoc, const Element& event, const Direction& direction) {
  auto information = newInformation();
  information.appendText("callID", event.getChildText("dialogId"));
  if (const auto number = event.getChildText("number")) {
    replace_uri_and_number(assoc, information, direction.party, velmor_ostrel::to_canonical(assoc, number));
    information.appendText("callDirection", direction.callDirection);
  }
  copyCallEventContent(information, event);
  return information;
}

std::string callProgressName(std::string_view status) {
  if (status == "CONNECTED") return "Established";
  return status == "TERMINATED" ? "ConnectionCleared" : progressWord(status);
}

int onCallEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  const auto dialog = event.getChildText("dialogId");
  const auto status = event.getChildText("status");
  assoc.debug("onCallEvent: ", event.getChildText("name"), " ", dialog, " ", status);
  if (!dialog || !event.hasChild("number") || !nonEmpty(status)) return 0;
  const auto direction = directionOf(event.getChildText("direction"));
  return reportEvent(assoc, monitor, callProgressName(*status), callReport(assoc, event, direction));
}

std::string_view transferProgressName(const Element& event) {
  const auto response = event.getChildText("response");
  if (response == "CONNECTED" || endsUnattendedTransfer(event)) return "Transferred";
  return response == "FAILED" ? "TransferFailed" : "TransferProgress";
}

int onCallTransferEvent(Association& assoc, Transaction& monitor, const Element&, const Element& event) {
  const auto dialog = event.getChildText("dialogId");
  const auto response = event.getChildText("response");
  assoc.debug("onCallTransferEvent: ", event.getChildText("name"), " ", dialog, " ", response);
  if (!dialog || !response) return 0;
  reportEvent(assoc, monitor, transferProgressName(event), callReport(assoc, event, kOutbound));

  for (auto* transfer : followersOf(assoc, dialog, event.getChildText("secondDialog"))) {
    assoc.debug("onCallTransferEvent: handed to ", transfer->ID);
    runSlot(transfer->fields<TransferWatch>().on_transfer_event, assoc, *transfer, event);
  }
  return 0;
}

constexpr auto kEvents = std::to_array<EventRoute>({
    {"CTI_CALL_DIALOG", onCallEvent},
    {"CTI_XFER_RES", onCallTransferEvent},
    kReloadRoute,
});

}  // namespace

void followTransfer(Association& assoc, Transaction& transaction, Handler handler, TextView dialog,
                    TextView second_dialog) {
  auto& followers = assoc.fields<TransferFollowers>();
  if (followers.entries >= 2 * std::max(followers.entries_when_swept, kFewestEntriesToSweep)) sweep(assoc, followers);
  auto& watch = transaction.fields<TransferWatch>();
  const auto owned = [](TextView named) { return named ? Text(*named) : std::nullopt; };
  watch = {.on_transfer_event = handler,
           .begun = ++followers.begun,
           .dialog = owned(dialog),
           .second_dialog = owned(second_dialog)};
  for (const auto named : {dialog, second_dialog}) {
    if (!named) continue;
    followers.by_dialog[std::string(*named)].push_back({.begun = watch.begun, .id = transaction.ID});
    ++followers.entries;
  }
}

int monitorCalls(Association& assoc, Transaction& transaction, const Element&) {
  const auto request = newChannelRequest(assoc, {newEventStreamFilter("ctifilter", "CTI")});
  return startEventStreamerMonitor(assoc, transaction, request, {.events = kEvents});
}

int stopMonitor(Association& assoc, Transaction& transaction, const Element&) {
  return stopMonitorsOf(assoc, transaction, kMonitorMethod);
}

const Transaction* findCallMonitor(const Association& assoc) {
  const auto monitors = runningMonitors(assoc, kMonitorMethod);
  return monitors.empty() ? nullptr : monitors.front();
}

void copyCallEventContent(const Element& target, const Element& event) {
  for (const auto& child : event.children()) {
    if (child.getName() != "name") target.appendChild(child);
  }
}

bool endsUnattendedTransfer(const Element& event) {
  return event.getChildText("response") == "RINGING" && !unlessNull(event.getChild("secondDialog"));
}

}  // namespace pal::velmor_ostrel
