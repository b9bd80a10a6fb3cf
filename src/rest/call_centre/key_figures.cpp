/*
 * Requests the key figures of one subject and rewrites the records so that each figure becomes an
 * element of its own name. appendKPIData and namedFigures call each other: sections of a record go
 * to namedFigures, and records inside `details` come back to appendKPIData, so the answer nests as
 * the server's does.
 */
#include "rest/call_centre/key_figures.hpp"

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/call_centre/queue_store.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

// The order is the precedence: an agent id wins over a queue id, and that over a call centre id.
// With none of them the path becomes `acdQueue/kpi`, for all queues.
Path subjectPath(const Element& parameters) {
  if (const auto id = parameters.getChildText("agentId")) return Path("queueAgent").segment(id);
  if (const auto id = queueIdOf(parameters)) return Path("acdQueue").segment(id);
  if (const auto id = parameters.getChildText("callCenterId")) return Path("callCenter").segment(id);
  return Path("acdQueue");
}

// The comparison is exact, so only the upper-case types get a name of their own.
std::string_view referenceName(std::string_view target_type) {
  if (target_type == "AGENT") return "userId";
  return target_type == "QUEUE" ? "queueId" : "refId";
}

void appendKPIData(const Element& parent, const Element& record);

// Each figure goes under its own name. Only `details` holds further records.
Element namedFigures(const Element& section) {
  auto figures = newElement(section.getName());
  for (const auto& item : takeItems(section)) {
    // An item of `details` without a target is still tried as a plain figure, and an item with
    // neither target nor name is dropped.
    if (section.getName() == "details" && item.hasChild("target")) {
      appendKPIData(figures, item);
    } else if (const auto name = memberText(item, "name")) {
      figures.appendChild(renamed(item, *name));
    }
  }
  return figures;
}

void appendKPIData(const Element& parent, const Element& record) {
  const auto target = record.getChild("target");
  const auto type = memberText(target, "type");
  // The type gives the element its name, so a record without one is skipped with everything in it.
  // "QUEUE" becomes `queueKPIs`.
  if (!type) return;
  const auto figures = parent.appendChild(newElement(toLower(*type) + "KPIs"));
  figures.appendText(referenceName(*type), memberText(target, "ref"));
  // `target` was read above, before the members are taken out of the record. It is passed on
  // unchanged, like members without children.
  for (const auto& member : takeItems(record)) {
    figures.appendChild(member.hasChildren() && member.getName() != "target" ? namedFigures(member) : member);
  }
}

int queryCallCenterKPIResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = newAnswer();
  for (const auto& record : takeRecords(response, "target")) appendKPIData(answer, record);
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryCallCenterKPIs(Association& assoc, Transaction& transaction, const Element& parameters) {
  auto path = subjectPath(parameters).fixed("kpi");
  // `begin` takes precedence, and a `period` beside it is ignored. The parsed date serves the log
  // alone, so a text that is no date is sent all the same.
  if (const auto begin = parameters.getChildText("begin")) {
    const auto millis = millisOf(*begin);
    const auto instant = parseInstant(millis);
    assoc.info("queryCallCenterKPIs: begin ", millis, ' ', instant ? formatIsoDate(*instant) : "(no date)");
    path.query("begin", millis);
  } else {
    path.query("period", parameters.getChildText("period").value_or("CURRENT_MONTH"));
  }
  path.query("detail", parameters.getChildText("detail"));
  return send(assoc, transaction, rest_request(assoc, Method::Get, path), queryCallCenterKPIResponse);
}

}  // namespace pal::velmor_ostrel
