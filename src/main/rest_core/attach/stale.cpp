#include "main/rest_core/attach/stale.hpp"

#include <algorithm>

#include "main/core/attach.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/event_streamer.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kStale = "ESTALE: Provisioning parameters changed";
constexpr auto kAbortDelay = 1ms;

bool isRunningCallMonitor(const Transaction* other) { return other->method == "monitorCalls" && !other->cancelled(); }
bool isCall(const Transaction* other) { return other->method == "makeCall" || other->method == "answerCall"; }

int abortAttachWithFailure(Association& assoc, Transaction& transaction, const Element&) {
  transaction.on_cancel = nullptr;
  const auto answer = buildFreshAttachAnswer(assoc, transaction);
  detach(assoc, transaction, {});
  return result(assoc, transaction, kStale, answer);
}

}  // namespace

StaleOutcome onStaleAttachProvParams(Association& assoc, Transaction& transaction) {
  const auto listed = assoc.listTransactions();
  const bool has_monitor = std::ranges::any_of(listed, isRunningCallMonitor);
  const bool has_call = std::ranges::any_of(listed, isCall);
  if (has_monitor || has_call) transaction.fields<AttachFailure>().failure = kStale;
  if (!has_monitor || has_call) return StaleOutcome::GoOn;

  // The channel of the monitors that end here closes, or asks once for what the others ask for.
  changeMembers(assoc, [&] {
    for (auto* other : listed) {
      if (other == &transaction || other->method == "attach" || other->cancelled()) continue;
      result(assoc, *other, kStale);
      assoc.cancel(other->ID);
    }
  });
  transaction.on_timer = abortAttachWithFailure;
  transaction.on_cancel = abortAttachWithFailure;
  transaction.restartTimer(kAbortDelay);
  return StaleOutcome::Aborting;
}

}  // namespace pal::velmor_ostrel
