#include "voip/user_agent.hpp"

#include <algorithm>
#include <limits>

#include "pal/host/refusal.hpp"

namespace pal::pjsip {
namespace {

// The children whose texts come from the client or the network, and go into SIP headers as they are.
constexpr auto kHeaderValues = std::to_array<std::string_view>(
    {"dst_uri", "To", "Contact", "Replaces", "reason", "X-Feature", "X-CollabSession", "X-CollabAuth"});

Element unsafeHeaderValue(const Element& argument) {
  for (const auto& child : argument.children()) {
    if (breaksHeaderLine(child.textView()) && std::ranges::count(kHeaderValues, child.getName()) > 0) return child;
  }
  return {};
}

bool isNameCharacter(char c) { return isLetterOrDigit(c) || c == '_'; }

// "Invalid argument (EINVAL)" becomes "EINVAL: Invalid argument".
std::string withNameFirst(const std::string& description) {
  const auto text = std::string_view(description).substr(0, description.find_last_not_of(kWhiteSpace) + 1);
  const auto opening = text.rfind(" (");
  if (opening == std::string_view::npos || !text.ends_with(')')) return description;
  const auto name = text.substr(opening + 2, text.size() - opening - 3);
  if (name.empty() || !std::ranges::all_of(name, isNameCharacter)) return description;
  return concat(name, ": ", text.substr(0, opening));
}

}  // namespace

int perform(Association& assoc, Transaction& transaction, SipPrimitive primitive, const Element& argument) {
  if (const auto unsafe = unsafeHeaderValue(argument)) {
    return refuse(assoc, transaction, concat("pjsip.", nameOf(primitive)), concat("line break in ", unsafe.getName()));
  }
  const int code = assoc.gateway().perform(transaction, primitive, argument);
  if (code == kRefused) clearRefusal(transaction);
  return code;
}

void listen(Association& assoc, Transaction& transaction, const Element& argument) {
  if (!unsafeHeaderValue(argument)) perform(assoc, transaction, SipPrimitive::listen, argument);
}

void stoplisten(Association& assoc, Transaction& transaction) { perform(assoc, transaction, SipPrimitive::stoplisten); }

int stopListeningOnCancel(Association& assoc, Transaction& transaction, const Element&) {
  stoplisten(assoc, transaction);
  return 0;
}

void intend(Association& assoc, Transaction& transaction, std::string_view call_id, std::string_view intent) {
  if (!assoc.gateway().offers(SipPrimitive::intend)) return;
  const auto request = newParameter("call");
  request.appendText("call_id", call_id);
  request.appendText("intent", intent);
  perform(assoc, transaction, SipPrimitive::intend, request);
}

std::string errmsg(const Association& assoc, const Transaction& transaction, int code) {
  if (const auto refusal = refusalOf(transaction); refusal && code == kRefused) return *refusal;
  return errmsg(assoc, code);
}

std::string errmsg(const Association& assoc, int code) {
  if (code >= 0) return std::string(kSuccess);
  if (code == kNoSuchCall) return "ENOENT: No such call identifier";
  const int positive = -std::max(code, -std::numeric_limits<int>::max());
  if (!assoc.gateway().offers(SipPrimitive::strerror)) return concat("error ", positive);
  return withNameFirst(assoc.gateway().strerror(positive));
}

}  // namespace pal::pjsip
