/*
 * Decides whether an event of the user agent is for one transaction. An event is first reduced to
 * a SipEventAddress, takes then tests it against the account, the notifications and the followed
 * calls, and note updates those calls from it. A call may be followed before its id is known:
 * listen adds an empty entry, callPlaced gives it an index, and a later state event gives it the
 * call id.
 */
#include "host/sip_listening.hpp"

#include <algorithm>
#include <ranges>

namespace pal {

SipEventAddress::SipEventAddress(const Element& event) {
  const auto name = event.getName();
  // A ReplacedCallEvent carries its call in new_call; any other event is read as the call itself.
  const auto call = name == "ReplacedCallEvent" ? event.getChild("new_call") : event;
  const auto replaced = event.getChild("replaced_call");
  // The handover monitor's events spell the call id as the reports do.
  call_id = firstPresent(call.getChild("call_id"), call.getChild("callID")).getText();
  index = parseNumber(call.getChildText("id"));
  // The replaced call is either an element with a call_id or holds the id as its own text.
  replaced_call_id = firstPresent(replaced.getChild("call_id"), replaced).getText();
  tells_state = name == "CallStateEvent" || name == "CallMediaStateEvent" || name == "DelayWarningEvent";
  // Other events, such as the last statistics, may show the state before this one has told of it.
  disconnected = name == "CallStateEvent" && call.getChild("state").textView() == "DISCONNECTED";

  // The two named kinds are tested before the ids, so a transfer status with a call id does not
  // become a Call. An event with no id or index stays an Account event.
  if (name == "SubscriptionEvent") {
    kind = Kind::Notification;
    uri = firstPresent(event.getChild("buddy_uri"), event.getChild("uri")).getText();
  } else if (name == "TransferStatusEvent") {
    kind = Kind::TransferStatus;
  } else if (call_id || index || replaced_call_id) {
    kind = Kind::Call;
  }
}

SipListening::Keys SipListening::keys() const {
  Keys keys{.account = account_, .notifications = notifications_, .transfer = transfer_};
  for (const auto& call : calls_) {
    if (call.call_id) keys.call_ids.push_back(*call.call_id);
    if (call.index) keys.indices.push_back(*call.index);
  }
  return keys;
}

void SipListening::listen(const Element& argument) {
  const auto kind = argument.getName();
  if (kind == "registration") {
    account_ = true;
  } else if (kind == "call" || kind == "transfer") {
    transfer_ |= kind == "transfer";
    // The empty entry stands for a call still to be placed; it also makes any() true before there
    // is an index.
    if (!argument.hasChild("call_id")) calls_.emplace_back();
    follow(argument.getChildText("call_id"));
    follow(argument.getChildText("dst_call_id"));
  } else {
    notifications_ = true;
  }
}

void SipListening::stop() {
  account_ = notifications_ = transfer_ = false;
  calls_.clear();
}

void SipListening::callPlaced(int returned) {
  // Takes the oldest entry with neither id nor index, so several pending calls must be placed in
  // the order they were listened for.
  const auto awaited = std::ranges::find_if(calls_, [](const Call& call) { return !call.call_id && !call.index; });
  if (awaited == calls_.end()) return;
  if (returned >= 0) {
    awaited->index = returned;
  } else {
    // A negative return leaves no call to wait for, so its entry goes.
    calls_.erase(awaited);
  }
}

bool SipListening::hold(UriRule rule, std::string_view text, bool held) {
  const std::pair<UriRule, std::string_view> key(rule, text);
  if (held) {
    const auto [found, added] = holds_.try_emplace({rule, std::string(text)}, 0);
    // Only the first hold and the last release report a change: two holds and two releases of one
    // text give true, false, false, true.
    return ++found->second == 1;
  }
  const auto found = holds_.find(key);
  if (found == holds_.end() || --found->second > 0) return false;
  holds_.erase(found);
  return true;
}

bool SipListening::takesUri(std::string_view uri) const {
  using Key = std::pair<UriRule, std::string_view>;
  if (holds_.contains(Key(UriRule::Equals, uri))) return true;
  // The range runs to the end of the map, so Contains must sort after every other rule.
  const auto parts = std::ranges::subrange(holds_.lower_bound(Key(UriRule::Contains, "")), holds_.end());
  return std::ranges::any_of(parts, [&](const auto& part) { return contains(uri, part.first.second); });
}

bool SipListening::takes(const SipEventAddress& event) const {
  switch (event.kind) {
    case SipEventAddress::Kind::Account: return account_;
    case SipEventAddress::Kind::Notification: return notifications_ && (!event.uri || takesUri(*event.uri));
    // A status without a call id is taken while anything is listened for; one with an id must
    // match a followed call.
    case SipEventAddress::Kind::TransferStatus: return transfer_ && any() && (!event.call_id || concernsCall(event));
    case SipEventAddress::Kind::Call: return concernsCall(event) || account_;
  }
  return false;
}

void SipListening::note(const SipEventAddress& event) {
  const bool of_calls = event.kind == SipEventAddress::Kind::Call ||
                        (event.kind == SipEventAddress::Kind::TransferStatus && event.call_id);
  if (of_calls) noteCallEvent(event);
}

void SipListening::follow(const Text& call_id) {
  if (call_id && !follows(call_id)) calls_.push_back({.call_id = call_id, .index = std::nullopt});
}

bool SipListening::follows(const Text& call_id) const {
  return std::ranges::any_of(calls_, [&](const Call& call) { return sameText(call.call_id, call_id); });
}

// The user agent reuses an index, so the call id decides once it is known.
std::size_t SipListening::concerned(const SipEventAddress& event) const {
  const auto found = std::ranges::find_if(calls_, [&](const Call& call) {
    // With both ids known the index is ignored: an entry with id "a" and index 3 does not match an
    // event with id "b" and index 3, but an entry with index 3 alone does.
    return call.call_id && event.call_id ? call.call_id == event.call_id : call.index && call.index == event.index;
  });
  return static_cast<std::size_t>(found - calls_.begin());
}

bool SipListening::concernsCall(const SipEventAddress& event) const {
  return follows(event.replaced_call_id) || concerned(event) < calls_.size();
}

// The call id is learnt from a state event only: the last statistics of the call that had the index before may still
// be on their way.
void SipListening::noteCallEvent(const SipEventAddress& event) {
  // Must come before the search below, so that a call which replaces a followed one is itself
  // found there. The replaced call keeps its entry until its own disconnect.
  if (follows(event.replaced_call_id)) follow(event.call_id);
  const auto call = concerned(event);
  if (call == calls_.size()) return;
  if (event.disconnected) {
    calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(call));
  } else if (event.tells_state && nonEmpty(event.call_id)) {
    calls_[call].call_id = event.call_id;
  }
}

}  // namespace pal
