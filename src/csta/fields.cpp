#include "csta/fields.hpp"

#include <array>

#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"

namespace pal::sipcsta {
namespace {

// In the order of the enumeration.
constexpr auto kStateNames = std::to_array<std::string_view>(
    {"none", "monitor_start_requested", "monitor_active", "monitor_lost", "call_started", "originated", "EARLY",
     "CONFIRMED", "DISCONNECTED", "LOCAL_HOLD", "REMOTE_HOLD", "2WAY_HOLD", "ACTIVE"});

struct Status {
  State state = State::None;
};

}  // namespace

std::string_view nameOf(State state) { return kStateNames.at(static_cast<std::size_t>(state)); }

State& stateOf(Transaction& transaction) { return transaction.fields<Status>().state; }
Text& monitorIdOf(Transaction& transaction) { return transaction.fields<CstaMonitorId>().monitorid; }

bool hasCstaState(Transaction& transaction) {
  return transaction.stack == kCstaStack && stateOf(transaction) != State::None;
}

bool checkCstaMonitor(const Association& assoc, Transaction& transaction, std::string_view handler) {
  if (hasCstaState(transaction)) return true;
  assoc.error("sipcsta.", handler, ": Not CSTA monitor");
  return false;
}

bool isDeviceMonitor(const Transaction& transaction) {
  return transaction.stack == kCstaStack && transaction.method == "monitorCalls";
}

bool isRunningDeviceMonitor(Transaction& transaction) {
  return isDeviceMonitor(transaction) && hasCstaState(transaction);
}

bool isCancelledMonitor(Transaction& transaction) { return isDeviceMonitor(transaction) && !hasCstaState(transaction); }

bool placesCall(const Transaction& transaction) {
  return transaction.method == "makeCall" || transaction.method == "consultationCall";
}

bool followsCall(const Transaction& transaction) {
  const auto& method = transaction.method;
  return placesCall(transaction) || method == "pickupCall" || method == "answerCall" || method == "adoptCall" ||
         method == "acceptTransfer";
}

bool awaitsCallId(const Transaction& transaction) { return transaction.answer.getChildText("callID") == ""; }

}  // namespace pal::sipcsta
