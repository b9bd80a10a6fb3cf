/*
 * Turns the client's parameters into a query of the server's `acdCallLog`, and the page that comes
 * back into `acdCallLogEntry` elements with converted times and parties. Reading runs from
 * readPath through `fetch` to readAcdCallLogResponse, which passes the records one by one to
 * appendAcdCallLogEntry. Marking calls as seen gathers all entries in one array before a single
 * PUT, so a bad entry ends the operation before anything is sent.
 */
#include "rest/call_centre/acd_call_log.hpp"

#include <algorithm>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/call_centre/call_record.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

// These keep their name and value in the query. Apart from `pagingState`, a name that is neither
// here nor matched by another branch of readPath is dropped silently.
constexpr auto kPlainKeys = std::to_array<std::string_view>({"period", "limit", "deep", "seen"});

// The query key of a parameter that holds an instant.
TextView instantKeyOf(std::string_view name) {
  // Only the prefix counts, so `beginAt` and `startTime` both become `begin`.
  if (name.starts_with("begin") || name.starts_with("start")) return "begin";
  return name.starts_with("end") ? TextView("end") : std::nullopt;
}

Path readPath(const Association& assoc, const Element& parameters) {
  Path path("acdCallLog/read");
  std::vector<std::string> call_ids;
  std::vector<std::string> queue_ids;
  for (const auto& parameter : parameters.children()) {
    const auto name = parameter.getName();
    const auto value = parameter.textView();
    if (const auto key = instantKeyOf(name)) {
      const auto millis = millisOf(value);
      if (millis != value) assoc.debug("readAcdCallLog: ", name, ' ', value, " is ", millis);
      path.query(*key, millis);
    } else if (std::ranges::count(kPlainKeys, name) > 0) {
      path.query(name, value);
    } else if (name == "callId" || name == "callID") {
      call_ids.emplace_back(value);
    } else if (name == "queueId" || name == "acdId") {
      queue_ids.emplace_back(value);
    }
  }
  // An id may occur several times and in either spelling, so the loop gathers them and each key is
  // written once, as a list.
  path.queryList("callId", call_ids).queryList("queueId", queue_ids);
  return path.query("pagingState", parameters.getChildText("pagingState"));
}

void appendAcdCallLogEntry(const Association& assoc, const Element& log, const Element& record) {
  if (!checkCallRecord(assoc, record)) return;
  const auto members = takeItems(record);
  const auto entry = log.appendChild(withItems(newElement("acdCallLogEntry"), members));
  for (const auto& member : members) {
    if (isInstantMember(member)) replace_millis_by_utc(entry, member.getName());
  }
  // The members have moved into the entry by now, so the parties are read from there and not from
  // `record`.
  writeParties(assoc, entry, partiesOf(entry));
}

int readAcdCallLogResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!succeeded(response)) return result(assoc, transaction, resultCodeOf(response));
  const auto page = response.getChild("result");
  const auto answer = newAnswer();
  // `ensureChild` runs once for each record, so a page without records leaves no `acdCallLog`
  // section, while one whose records are all turned down leaves an empty one.
  for (const auto& record : page.removeChild("data").children()) {
    appendAcdCallLogEntry(assoc, answer.ensureChild("acdCallLog"), record);
  }
  // With `data` removed above, whatever the page still holds is paging information. It counts as
  // content: an answer with `paging` alone gets code 0, not kEmptyResponse.
  if (page.hasChildren()) answer.appendChild(newElement("paging")).appendChildrenOf(page);
  return result(assoc, transaction, answer.hasChildren() ? ResultCode(0) : kEmptyResponse, answer);
}

// Absent when a value is missing, or is not the number that it has to be.
Element seenEntry(const Association& assoc, const Element& ids) {
  const auto call_id = firstPresent(ids.getChildText("callId"), ids.getChildText("callID"));
  const auto queue_id = ids.getChildText("queueId");
  const auto start = firstPresent(ids.getChild("startedAt"), ids.getChild("startedAtMillis")).textView();
  const auto millis = millisOf(start);
  // Both numbers are checked here because they are written as JSON integers below; a `queueId` of
  // "12a" makes the whole entry absent.
  if (!call_id || !isDigits(queue_id) || !isDigits(millis)) return {};

  if (millis != start) assoc.warn("markAcdCallLogAsSeen: startedAt ", start, " is sent as ", millis);
  return newJsonObject("entry", {newJsonString("callId", *call_id), newJsonInteger("queueId", *queue_id),
                                 newJsonInteger("startedAt", millis)});
}

}  // namespace

int readAcdCallLog(Association& assoc, Transaction& transaction, const Element& parameters) {
  return fetch(assoc, transaction, readPath(assoc, parameters), readAcdCallLogResponse);
}

int markAcdCallLogAsSeen(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto given = parameters.getChild("acdCallLogIds");
  // Without `acdCallLogIds` the loop has nothing to walk, and the request is built with an empty
  // element instead of an array.
  const auto entries = given ? newJsonArray("data") : Element();
  for (const auto& ids : given.children()) {
    const auto entry = seenEntry(assoc, ids);
    if (!entry) return result(assoc, transaction, kMandatoryParameterMissing);
    entries.appendChild(entry);
  }
  return send(assoc, transaction, rest_request(assoc, Method::Put, Path("acdCallLog/seen"), entries), answerChange);
}

}  // namespace pal::velmor_ostrel
