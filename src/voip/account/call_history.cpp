/*
 * Builds the history of an incoming call from one of two sources. The event's own history takes
 * precedence, even when none of its entries is usable; otherwise the display name is searched for
 * a forwarding mark. Both ways make their entries with callAttempt, and a history that stays
 * without entries is returned as an absent element.
 */
#include "voip/account/call_history.hpp"

#include <algorithm>
#include <array>

#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/calls/call_news.hpp"

namespace pal::pjsip {
namespace {

// These decide whether the display name is read at all. leadingReason accepts further spellings,
// such as "CW:", but these alone do not open that way.
constexpr auto kForwardingMarks = std::to_array<std::string_view>({"CQ:", "Cq:", "FWD:", "FWd:", "FwD:", "Fwd:"});

Element callAttempt(const Association& assoc, TextView index, TextView destination, TextView sipStatus) {
  auto attempt = newElement("callAttempt");
  attempt.appendText("index", index);
  replace_uri_and_number(assoc, attempt, "destination", destination);
  attempt.appendText("sipStatus", sipStatus);
  return attempt;
}

// Copies the children whose names start with "cq-" under new names: "cq-wait-time" becomes
// "waitTime" inside callQueue. The callQueue element is made with the first such child, so an
// attempt without any has none.
void appendHistoryCallQueueInfo(const Element& attempt, const Element& source) {
  constexpr std::string_view kPrefix = "cq-";
  for (const auto& child : source.children()) {
    if (!child.getName().starts_with(kPrefix)) continue;
    const auto name = replaceAll(child.getName().substr(kPrefix.size()), "-t", "T");
    attempt.ensureChild("callQueue").appendChild(child.cloneElement(name));
  }
}

void appendHistoryInfo(const Association& assoc, const Element& history, const Element& given) {
  for (const auto& source : given.children()) {
    const auto target_uri = viewOf(source, "target_uri");
    const auto index = viewOf(source, "index");
    if (!target_uri || !index) continue;
    auto sipStatus = source.getChildText("cause");
    // A cause "302" with the text "Moved" becomes "302 Moved". A text without a cause is dropped.
    if (const auto text = viewOf(source, "text"); sipStatus && text) *sipStatus += concat(' ', text);
    appendHistoryCallQueueInfo(history.appendChild(callAttempt(assoc, index, target_uri, sipStatus)), source);
  }
}

// C or F, then Q or W, an optional D and a colon; all but the first letter in either case. Empty when it is not there.
std::string_view leadingReason(std::string_view text) {
  const auto isOneOf = [&](std::size_t at, std::string_view letters) {
    return at < text.size() && letters.find(text[at]) != std::string_view::npos;
  };
  // The optional D moves the place where the colon must be: "FWD:" has it at 3 and yields "FWD",
  // "CQ:" has it at 2 and yields "CQ".
  const std::size_t length = isOneOf(2, "Dd") ? 3 : 2;
  return isOneOf(0, "CF") && isOneOf(1, "QqWw") && isOneOf(length, ":") ? text.substr(0, length) : "";
}

void appendForwardingInfo(const Association& assoc, const Element& history, std::string_view name, TextView acc_uri) {
  assoc.debug("appendForwardingInfo: called for ", acc_uri);
  while (!name.empty() && leadingReason(name).empty()) name.remove_prefix(1);
  // The loop has cut away whatever stood before the mark. "Bob FWD:123" is now "FWD:123", which
  // gives the reason "FWD", the number "123" and the status "302 FWD". A name without a mark has
  // been used up, so no number is found and nothing is added.
  const auto reason = leadingReason(name);
  const auto number = after(name, ":");
  if (!nonEmpty(number)) return;
  const auto sipStatus = reason == "CQ" ? "301 CQ" : concat("302 ", reason);
  history.appendChild(callAttempt(assoc, "1", pjsip::to_canonical(assoc, number), sipStatus));
  // The second attempt is the account that the call has now reached, so it carries no status.
  history.appendChild(callAttempt(assoc, "2", acc_uri, std::nullopt));
  assoc.debug("appendForwardingInfo: added ", sipStatus);
}

}  // namespace

Element callHistory(const Association& assoc, const Element& event) {
  const auto history = newElement("history");
  const auto name = event.getChild("remote_display_name").textView();
  if (const auto given = event.getChild("history")) {
    appendHistoryInfo(assoc, history, given);
  } else if (std::ranges::any_of(kForwardingMarks, [&](std::string_view mark) { return contains(name, mark); })) {
    appendForwardingInfo(assoc, history, name, viewOf(event, "acc_uri"));
  }
  return history.hasChildren() ? history : Element();
}

}  // namespace pal::pjsip
