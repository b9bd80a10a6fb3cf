#include "csta/hold_machine.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "csta/addresses.hpp"
#include "csta/call_store.hpp"
#include "csta/elements.hpp"
#include "csta/event_translation.hpp"
#include "main/dialling/party.hpp"

namespace pal::sipcsta {
namespace {

enum class Action : std::uint8_t { Hold, Retrieve };

// The previous state, as the side that acts sees it.
enum class Holder : std::uint8_t { OtherSide, OnlyThisSide, Nobody };

// Where a party of the outcome is taken from.
enum class Party : std::uint8_t { FromEvent, OwnDevice, Peer };

constexpr std::string_view kLocal = "local";
constexpr std::string_view kRemote = "remote";

struct Transition {
  Action action;
  std::string_view by;
  Holder holder;
  std::optional<State> next;  // Nothing keeps the previous state.
  std::string_view progress_name;
  TextView held_party;
  Party holding;
  Party retrieving;
};

using enum Action;
using enum Holder;
using enum Party;

// clang-format off
constexpr auto kTransitions = std::to_array<Transition>({
    // action  by       holder        next               progress       held party    holding    retrieving
    {Hold,     kLocal,  OtherSide,    State::TwoWayHold, "Held",        kLocal,       OwnDevice, FromEvent},
    {Hold,     kLocal,  OnlyThisSide, State::LocalHold,  "Held",        kLocal,       OwnDevice, FromEvent},
    {Hold,     kLocal,  Nobody,       State::LocalHold,  "Held",        kLocal,       OwnDevice, FromEvent},
    {Hold,     kRemote, OtherSide,    State::TwoWayHold, "Held",        kLocal,       OwnDevice, FromEvent},
    {Hold,     kRemote, OnlyThisSide, State::RemoteHold, "Held",        kRemote,      FromEvent, FromEvent},
    {Hold,     kRemote, Nobody,       State::RemoteHold, "Held",        kRemote,      FromEvent, FromEvent},
    {Retrieve, kLocal,  OtherSide,    State::RemoteHold, "Held",        kRemote,      Peer,      OwnDevice},
    {Retrieve, kLocal,  OnlyThisSide, State::Active,     "Retrieved",   kLocal,       FromEvent, OwnDevice},
    {Retrieve, kLocal,  Nobody,       std::nullopt,      "Established", std::nullopt, FromEvent, OwnDevice},
    {Retrieve, kRemote, OtherSide,    State::LocalHold,  "Held",        kLocal,       OwnDevice, FromEvent},
    {Retrieve, kRemote, OnlyThisSide, State::Active,     "Retrieved",   kRemote,      FromEvent, FromEvent},
    {Retrieve, kRemote, Nobody,       std::nullopt,      "Established", std::nullopt, FromEvent, FromEvent},
});
// clang-format on

Holder holderIn(State state, std::string_view acting_side) {
  if (state == State::TwoWayHold) return OtherSide;
  if (state != State::LocalHold && state != State::RemoteHold) return Nobody;
  return (state == State::LocalHold) == (acting_side == kLocal) ? OnlyThisSide : OtherSide;
}

// The table has a row for every combination.
const Transition& transitionFor(Action action, std::string_view by, State previous) {
  return *std::ranges::find_if(kTransitions, [&](const Transition& row) {
    return row.action == action && row.by == by && row.holder == holderIn(previous, by);
  });
}

Text connectionText(const Element& event, std::string_view name) {
  return firstPresent(event.getChildText("heldConnection", name), event.getChildText("retrievedConnection", name));
}

// The event may name the other party's connection, so the call store has the last word.
std::string connectionDevice(const Association& assoc, const Element& event) {
  auto named = connectionText(event, "deviceID").value_or(std::string(kUnknownDevice));
  const auto call_id = connectionText(event, "callID");
  if (!call_id) return named;
  auto stored = getDeviceId(assoc, call_id);
  if (stored != named) assoc.debug("restored deviceID ", stored);
  return stored;
}

Text retrevent_peer(const Association& assoc, const Element& event) {
  const auto call_id = event.getChildText("retrievedConnection", "callID");
  const auto device = event.getChildText("retrievedConnection", "deviceID");
  if (!call_id || !device) return std::nullopt;
  const auto canonical = sipcsta::to_canonical(assoc, device);
  assoc.info("retrevent_peer callid: ", call_id, ", device: ", device, ", canonical: ", canonical);

  const auto entry = getCallInfo(assoc, call_id);
  for (const auto* name : {"originatingUri", "answeringUri", "destinationUri"}) {
    if (auto party = entry.getChildText(name); party && party != device && party != canonical) return party;
  }
  return std::nullopt;
}

}  // namespace

HoldOutcome hold_retrieve_fsm(const Association& assoc, State previous, const Element& event) {
  const auto action = progressNameOf(event) == "Held" ? Hold : Retrieve;
  const auto device = connectionDevice(assoc, event);
  const auto own_device = sipcsta::to_canonical(assoc, device);
  const auto actor = deviceIn(event, action == Hold ? "holdingDevice" : "retrievingDevice");
  const bool local = sameText(actor, own_device) || isSameDevice(assoc, actor, device);
  const auto& row = transitionFor(action, local ? kLocal : kRemote, previous);

  const auto uriOf = [&](Party party, std::string_view role) {
    if (party == FromEvent) return sipcsta::to_canonical(assoc, deviceIn(event, role));
    return party == Peer ? retrevent_peer(assoc, event) : own_device;
  };
  return {.state = row.next.value_or(previous),
          .progress_name = row.progress_name,
          .held_party = row.held_party,
          .holding = uriOf(row.holding, "holdingDevice"),
          .retrieving = uriOf(row.retrieving, "retrievingDevice")};
}

void addHoldFields(const Association& assoc, const Element& report, const HoldOutcome& outcome, TextView device_id) {
  if (!outcome.held_party) return;
  const bool held = outcome.progress_name == "Held";
  if (held) pal::replace_uri_and_number(assoc, report, "holding", outcome.holding);
  pal::replace_uri_and_number(assoc, report, "retrieving", outcome.retrieving);
  report.replaceText(held ? "holdingParty" : "retrievingParty", outcome.held_party);
  if (outcome.held_party == kLocal) report.replaceText(held ? "holdingUri" : "retrievingUri", device_id);
}

}  // namespace pal::sipcsta
