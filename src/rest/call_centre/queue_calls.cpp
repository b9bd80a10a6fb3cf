/*
 * Reads the call log of one queue and reports its records as inbound calls. beginOf works out
 * where the log starts, and the query then names either the wanted calls or a limit. The client's
 * parameters are kept in the transaction, because the response handler needs them to choose which
 * states to report.
 */
#include "rest/call_centre/queue_calls.hpp"

#include <algorithm>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/call_centre/call_record.hpp"
#include "rest/call_centre/queue_store.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::int64_t kDefaultSecondsBefore = 7200;
constexpr std::int64_t kStepSeconds = 10;
constexpr std::int64_t kStepMillis = kStepSeconds * 1000;
constexpr std::string_view kDefaultLimit = "20";

// appendQueuedCallInfo writes these under the client's names first, and skips them when it copies
// the rest.
constexpr auto kConvertedMembers = std::to_array<std::string_view>({"callId", "queueId", "callingNum", "calledNum"});

// Tries `beginAt` as an ISO date, then as milliseconds, and otherwise counts `beginBefore` seconds
// back in steps of ten. With the clock at 1700000123456 and the default 7200, 170000012 - 720 =
// 169999292 steps, which gives 1699992920000.
std::string beginOf(const Association& assoc, const Element& parameters) {
  const auto at = parameters.getChildText("beginAt");
  if (const auto date = parseIsoDate(at)) return concat(std::max<Instant>(*date, 0));
  // Digits of two characters or fewer, or with a leading zero, are not taken as an instant, and
  // `beginBefore` decides.
  if (isDigits(at) && longerThan(at, 2) && !startsWith(at, "0")) return *at;

  const auto before = parameters.getChildText("beginBefore");
  const auto seconds = isDigits(before) ? *parseSaturating(before) : kDefaultSecondsBefore;
  // Dividing before subtracting keeps even a saturated `beginBefore` within range, and the lower
  // bound then turns the negative result into 0.
  return concat(std::max<Instant>(assoc.now() / kStepMillis - seconds / kStepSeconds, 0) * kStepMillis);
}

Text joinedCallIds(const Element& parameters) {
  Text joined;
  // The ids 7 and 8 give "7,8". Without any id the text stays absent, which makes queryQueueCalls
  // send a limit instead.
  for (const auto& id : parameters.children("callID")) {
    (joined ? joined->append(",") : joined.emplace()).append(id.textView());
  }
  return joined;
}

void appendQueuedCallInfo(const Association& assoc, const Element& answer, const Element& record) {
  if (!checkCallRecord(assoc, record)) return;
  const auto call = answer.appendChild(newElement("call"));
  call.appendText("callID", record.getChildText("callId"));
  call.appendText("deviceID", record.getChildText("queueId"));
  writeParties(assoc, call, partiesOf(record));
  call.appendText("callDirection", "INBOUND");
  for (const auto& member : takeItems(record)) {
    if (std::ranges::count(kConvertedMembers, member.getName()) > 0) continue;
    call.appendChild(member);
    // The conversion works on the member inside `call`, so it has to follow the append.
    if (isInstantMember(member)) replace_millis_by_utc(call, member.getName());
  }
}

int queryQueueCallsResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const bool any_state = transaction.parameters.hasChild("callID");
  const auto answer = newAnswer();
  for (const auto& record : response.getChild("result").children()) {
    const auto state = record.getChild("state").textView();
    if (any_state || state == "QUEUED" || state == "OFFERED") appendQueuedCallInfo(assoc, answer, record);
  }
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryQueueCalls(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto queue_id = queueIdOf(parameters);
  if (!queue_id) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto begin = beginOf(assoc, parameters);
  assoc.info("queryQueueCalls: begin ", begin, ' ', formatIsoDate(parseSaturating(begin).value_or(0)));

  auto path = Path("acdQueue").segment(queue_id).fixed("callLog").query("begin", begin);
  if (const auto call_ids = joinedCallIds(parameters)) {
    path.query("callId", call_ids);
  } else {
    // The limit applies to the server's records, and the states are filtered only afterwards, so
    // fewer calls than this may be answered.
    path.query("limit", firstPresent(parameters.getChildText("limit"), kDefaultLimit));
  }
  // Must be set before sending: queryQueueCallsResponse looks here for `callID` to decide whether
  // calls in any state are reported.
  transaction.parameters = parameters;
  return send(assoc, transaction, rest_request(assoc, Method::Get, path), queryQueueCallsResponse);
}

}  // namespace pal::velmor_ostrel
