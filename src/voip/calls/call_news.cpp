#include "voip/calls/call_news.hpp"

#include <algorithm>
#include <array>

namespace pal::pjsip {
namespace {

struct StateName {
  std::string_view name;
  CallState state;
};

constexpr auto kStateNames = std::to_array<StateName>({
    {"CALLING", CallState::Calling},
    {"INCOMING", CallState::Incoming},
    {"EARLY", CallState::Early},
    {"CONNECTING", CallState::Connecting},
    {"CONFIRMED", CallState::Confirmed},
    {"DISCONNECTED", CallState::Disconnected},
});

CallState callStateOf(TextView name) {
  if (!name) return CallState::None;
  const auto* const known = std::ranges::find(kStateNames, *name, &StateName::name);
  return known != kStateNames.end() ? known->state : CallState::Unknown;
}

}  // namespace

TextView viewOf(const Element& element, std::string_view name) {
  const auto child = element.getChild(name);
  return child ? TextView(child.textView()) : std::nullopt;
}

std::int64_t numberOf(const Element& element, std::string_view name) {
  return parseSaturating(viewOf(element, name)).value_or(0);
}

CallNews::CallNews(Element call_event)
    : event(std::move(call_event)),
      call_id(viewOf(event, "call_id")),
      acc_uri(viewOf(event, "acc_uri")),
      remote_uri(viewOf(event, "remote_uri")),
      role(viewOf(event, "role")),
      reason(firstPresent(viewOf(event, "reason_text"), viewOf(event, "last_status_text"))),
      status(numberOf(event, "last_status")),
      state(callStateOf(viewOf(event, "state"))) {}

std::string_view CallNews::clearingCause() const { return longerThan(reason, 2) ? *reason : "normal"; }

TextView CallNews::replacedCallId() const {
  return firstPresent(viewOf(event.getChild("replaced_call"), "call_id"), viewOf(event, "replaced_call"));
}

CurrentTransaction::CurrentTransaction(const Element& event) {
  const auto current = event.getChild("current_transaction");
  method = viewOf(current, "method");
  role = viewOf(current, "role");
  status = numberOf(current, "status");
  status_text = viewOf(current, "status_text");
}

}  // namespace pal::pjsip
