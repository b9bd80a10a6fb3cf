#include "csta/event_translation.hpp"

#include <algorithm>
#include <array>

#include "csta/addresses.hpp"
#include "csta/call_store.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "main/dialling/party.hpp"

namespace pal::sipcsta {
namespace {

// Of several sources for one key the last wins, unless its writer only adds.
constexpr auto kConnectionRows = std::to_array<KeyMapping>({
    {{"connection", "callID"}, "callID"},
    {{"initiatedConnection", "callID"}, "callID"},
    {{"originatedConnection", "callID"}, "callID"},
    {{"establishedConnection", "callID"}, "callID"},
    {{"failedConnection", "callID"}, "callID"},
    {{"droppedConnection", "callID"}, "callID"},
    {{"heldConnection", "callID"}, "callID"},
    {{"retrievedConnection", "callID"}, "callID"},
    {{"primaryOldCall", "callID"}, "callID"},
    {{"connection", "deviceID"}, "deviceID"},
    {{"initiatedConnection", "deviceID"}, "deviceID"},
    {{"originatedConnection", "deviceID"}, "deviceID"},
    {{"establishedConnection", "deviceID"}, "deviceID"},
    {{"failedConnection", "deviceID"}, "deviceID"},
    {{"droppedConnection", "deviceID"}, "deviceID"},
    {{"heldConnection", "deviceID"}, "deviceID"},
    {{"retrievedConnection", "deviceID"}, "deviceID"},
    {{"primaryOldCall", "deviceID"}, "deviceID"},
});

constexpr auto kSetUpRows = std::to_array<KeyMapping>({
    {{"callingDevice", "deviceIdentifier"}, "originating", sipcsta::add_uri_and_number},
    {{"extensions", "privateData", "private", "callDisplay"}, "originatingDisplayName"},
    {{"calledDevice", "deviceIdentifier"}, "destination", sipcsta::add_uri_and_number},
    {{"alertingDevice", "deviceIdentifier"}, "alerting", sipcsta::replace_uri_and_number},
    {{"answeringDevice", "deviceIdentifier"}, "answering", sipcsta::replace_uri_and_number},
});

constexpr auto kCourseRows = std::to_array<KeyMapping>({
    {{"releasingDevice", "deviceIdentifier"}, "releasing", sipcsta::replace_uri_and_number},
    {{"transferredToDevice", "deviceIdentifier"}, "destination", sipcsta::replace_uri_and_number},
    {{"divertingDevice", "deviceIdentifier"}, "diverting", sipcsta::replace_uri_and_number},
    {{"newDestination", "deviceIdentifier"}, "newDestination", sipcsta::replace_uri_and_number},
    {"digitGeneratedList", "digits"},
    {"cause", "cause"},
});

template <std::size_t... Sizes>
constexpr auto joined(const std::array<KeyMapping, Sizes>&... tables) {
  std::array<KeyMapping, (Sizes + ...)> rows{};
  auto next = rows.begin();
  ((next = std::ranges::copy(tables, next).out), ...);
  return rows;
}

constexpr auto kInboundRows = joined(kConnectionRows, kSetUpRows, kCourseRows);
constexpr auto kPickupRows = joined(kConnectionRows, kCourseRows);

struct Side {
  std::string_view role;  // In the event.
  std::string_view uri;   // In the report.
};

constexpr Side kCallingSide = {"callingDevice", "originatingUri"};
constexpr Side kCalledSide = {"calledDevice", "destinationUri"};

// Where the call has got to. The first that the event has counts, and else the called side.
constexpr auto kReachedSides = std::to_array<Side>({
    {"answeringDevice", "answeringUri"},
    {"alertingDevice", "alertingUri"},
    {"divertingDevice", "divertingUri"},
});

// No call has this id, so it stands for the user's own device.
constexpr std::string_view kNoCallId = "XXX";

bool isMonitoredSide(const Association& assoc, Transaction& transaction, const Element& event, const Element& report,
                     const Side& side) {
  auto monitored = transaction.fields<Monitor>().monitor_uri;
  if (!monitored) monitored = getDeviceId(assoc, firstPresent(report.getChildText("callID"), kNoCallId));
  return sameText(report.getChildText(side.uri), monitored) ||
         isSameDevice(assoc, deviceIn(event, side.role), monitored);
}

}  // namespace

std::string progressNameOf(const Element& event) {
  const auto name = before(event.getChild("event").textView(), "Event");
  return std::string(name == "Transfered" ? "Transferred" : name);
}

bool beginsOutboundCall(std::string_view progress_name) {
  return progress_name == "Originated" || progress_name == "ServiceInitiated";
}

std::span<const KeyMapping> inboundEventTranslations() { return kInboundRows; }
std::span<const KeyMapping> pickupEventTranslations() { return kPickupRows; }

void add_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix, TextView device) {
  pal::add_uri_and_number(assoc, element, prefix, sipcsta::to_canonical(assoc, device));
}

void replace_uri_and_number(const Association& assoc, const Element& element, std::string_view prefix,
                            TextView device) {
  pal::replace_uri_and_number(assoc, element, prefix, sipcsta::to_canonical(assoc, device));
}

bool isInboundCstaCall(const Association& assoc, Transaction& transaction, const Element& event,
                       const Element& report) {
  const auto reached = std::ranges::find_if(kReachedSides, [&](const Side& side) { return event.hasChild(side.role); });
  return isMonitoredSide(assoc, transaction, event, report, reached != kReachedSides.end() ? *reached : kCalledSide);
}

bool isOutboundCstaCall(const Association& assoc, Transaction& transaction, const Element& event,
                        const Element& report) {
  return isMonitoredSide(assoc, transaction, event, report, kCallingSide);
}

Element newClearedByTransfer(const Association& assoc, TextView call_id, TextView device_id, TextView releasing) {
  auto report = newConnection("information", call_id, device_id);
  sipcsta::replace_uri_and_number(assoc, report, "releasing", releasing);
  report.appendText("cause", "transfer");
  return report;
}

}  // namespace pal::sipcsta
