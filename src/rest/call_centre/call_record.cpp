/*
 * Checks a call record for its two ids, and turns its numbers into the address members of a
 * report. partiesOf collects the raw values and writeParties makes them canonical, so a caller
 * whose source uses other member names can fill QueueCallParties itself and share the second step.
 */
#include "rest/call_centre/call_record.hpp"

#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "main/dialling/uri.hpp"
#include "main/rest_core/operation.hpp"
#include "rest/call_centre/queue_store.hpp"

namespace pal::velmor_ostrel {
namespace {

void writeParty(const Association& assoc, const Element& report, std::string_view prefix, TextView number) {
  pal::replace_uri_and_number(assoc, report, prefix, pjsip::to_canonical(assoc, number.value_or(kAnonymousAddress)));
}

}  // namespace

bool checkCallRecord(const Association& assoc, const Element& record) {
  const bool complete = memberText(record, "callId") && memberText(record, "queueId");
  if (!complete) assoc.error("callID or queueID missing");
  return complete;
}

// The suffix alone decides: `startedAt` passes and `startTime` does not, so an instant with
// another ending is not converted by the callers.
bool isInstantMember(const Element& member) { return member.getName().ends_with("edAt"); }

QueueCallParties partiesOf(const Element& record) {
  return {.calling = memberText(record, "callingNum"),
          .called = memberText(record, "calledNum"),
          .queue_id = record.getChildText("queueId")};
}

void writeParties(const Association& assoc, const Element& report, const QueueCallParties& parties) {
  writeParty(assoc, report, "originating", parties.calling);
  writeParty(assoc, report, "destination",
             parties.called ? parties.called : findAcdQueueNumberByQueueId(assoc, parties.queue_id));
}

}  // namespace pal::velmor_ostrel
