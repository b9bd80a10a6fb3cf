#include "rest/call_control/call_monitor.hpp"

#include "main/dialling/party.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "rest/monitor_support.hpp"
#include "rest/reload_request.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kMonitorMethod = "monitorCalls";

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

  for (auto* transfer : assoc.listTransactions()) {
    const auto* watch = transfer->find<TransferWatch>();
    if (watch == nullptr) continue;
    assoc.debug("onCallTransferEvent: handed to ", transfer->ID);
    runSlot(watch->on_transfer_event, assoc, *transfer, event);
  }
  return 0;
}

constexpr auto kEvents = std::to_array<EventRoute>({
    {"CTI_CALL_DIALOG", onCallEvent},
    {"CTI_XFER_RES", onCallTransferEvent},
    kReloadRoute,
});

}  // namespace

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
