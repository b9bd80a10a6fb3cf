/*
 * Picks out the transactions that concern one call or that run one of the given methods. Both
 * look-ups take the full list and erase what does not match, so the order of the rest is kept.
 */
#include "pal/host/host.hpp"

#include <algorithm>

namespace pal {

bool concernsCall(const Transaction& transaction, std::string_view call_id, std::string_view method) {
  if (transaction.method == method) {
    // With no RecordingCall, or one without a recording_callid, a matching method is enough for
    // any call id.
    const auto* followed = transaction.find<RecordingCall>();
    if (followed == nullptr || !followed->recording_callid || followed->recording_callid == call_id ||
        followed->recorded_callid == call_id) {
      return true;
    }
  }
  const auto named = transaction.answer.getChild("callID");
  // Also decides when the method matched but its ids did not. An answer without callID concerns
  // any call.
  return transaction.answer && (!named || named.textView() == call_id);
}

std::vector<Transaction*> Host::listTransactionsOfCall(std::string_view call_id, std::string_view method) {
  auto found = listTransactions();
  std::erase_if(found, [&](const Transaction* transaction) { return !concernsCall(*transaction, call_id, method); });
  return found;
}

std::vector<Transaction*> Host::listTransactionsOfMethods(std::span<const std::string_view> methods) {
  auto found = listTransactions();
  std::erase_if(found, [&](const Transaction* transaction) {
    return std::ranges::find(methods, transaction->method) == methods.end();
  });
  return found;
}

}  // namespace pal
