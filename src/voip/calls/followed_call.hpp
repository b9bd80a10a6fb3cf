// A transaction follows a call by keeping the call's record as its `answer`. This is how others find it.
#pragma once

#include <optional>

#include "main/core/call_reports.hpp"
#include "pal/host/association.hpp"

namespace pal::pjsip {

/// A recording follows the call that it records, whatever its answer says: see RecordingCall.
inline constexpr std::string_view kRecordingMethod = "startRecordingCall";

/// On a transaction that has placed a call: the user agent's index for it, known before the call id is.
struct PlacedCall {
  std::optional<int> pjcid;
};

/// Absent when the transaction has placed no call.
std::optional<int> pjcidOf(const Transaction& transaction);

/// The transaction has placed a call, and the event's `id` is not that call's.
bool isOtherCallIndex(const Transaction& transaction, const Element& event);

/// The transaction's record names that call.
bool followsCall(const Transaction& transaction, TextView call_id);

/// The record of a call that has been reported at least once. Absent, with an error line, when there is none.
Element findCallInfo(const Association& assoc, TextView call_id);

/// Appends a `relatedTransaction` for each transaction, other than `reporter` and monitors, that has the event's call.
void appendRelatedTransactions(const Association& assoc, const Transaction& reporter, const Element& event,
                               const Element& information);

}  // namespace pal::pjsip
