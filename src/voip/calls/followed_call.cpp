/*
 * Decides which transactions belong to which call. The call id in a transaction's `answer` is the
 * main link, and the user agent's index stands in while a placed call has no id yet. Lookups take
 * their candidates from the association and then check each one here.
 */
#include "voip/calls/followed_call.hpp"

#include "voip/calls/call_news.hpp"

namespace pal::pjsip {
namespace {

bool hasCallIndex(const Transaction& transaction, const Element& event) {
  const auto pjcid = pjcidOf(transaction);
  return pjcid && parseNumber(viewOf(event, "id")) == *pjcid;
}

bool isRelated(const Transaction& transaction, const Element& event) {
  if (contains(transaction.method, "Monitor") || contains(transaction.method, "monitor")) return false;

  TextView known_call_id;
  if (transaction.method == kRecordingMethod) {
    if (const auto* recording = transaction.find<RecordingCall>()) known_call_id = recording->recording_callid;
  } else if (transaction.answer) {
    known_call_id = viewOf(transaction.answer, "callID");
  } else {
    // Without an answer a transaction is not related, even if it has already placed a call.
    return false;
  }
  // The index counts only while the id is unknown: with `pjcid` 3 and no `callID`, an event whose
  // `id` is 3 matches.
  return known_call_id ? known_call_id == viewOf(event, "call_id") : hasCallIndex(transaction, event);
}

}  // namespace

std::optional<int> pjcidOf(const Transaction& transaction) {
  const auto* placed = transaction.find<PlacedCall>();
  return placed != nullptr ? placed->pjcid : std::nullopt;
}

bool isOtherCallIndex(const Transaction& transaction, const Element& event) {
  // This is not the plain opposite of `hasCallIndex`: with no index known it is false, so the
  // event is not ruled out.
  return pjcidOf(transaction) && !hasCallIndex(transaction, event);
}

bool followsCall(const Transaction& transaction, TextView call_id) {
  return sameText(viewOf(transaction.answer, "callID"), call_id);
}

Element findCallInfo(const Association& assoc, TextView call_id) {
  for (const auto* transaction : assoc.listTransactionsOfCall(call_id.value_or(""), {})) {
    if (followsCall(*transaction, call_id) && transaction->answer.hasChild("callDirection")) return transaction->answer;
  }
  assoc.error("findCallInfo: no transaction follows call ", call_id);
  return {};
}

void appendRelatedTransactions(const Association& assoc, const Transaction& reporter, const Element& event,
                               const Element& information) {
  const auto call_id = viewOf(event, "call_id").value_or("");
  for (const auto* other : assoc.listTransactionsOfCall(call_id, kRecordingMethod)) {
    if (other != &reporter && isRelated(*other, event)) information.appendChild(relatedTransaction(*other));
  }
}

}  // namespace pal::pjsip
