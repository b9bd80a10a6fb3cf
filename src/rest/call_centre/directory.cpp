/*
 * Answers the call centres, the ACD queues and the agents of a queue, and updates the queue store
 * on the way. The queue query is a chain: queryAcdQueueResponse starts `transaction.answer`,
 * queryAcdQueueState2 has the user's agent state added to the queues in it, and queryCallqueueRest
 * takes over last. An HTTP error in either of the first two steps leads straight to the last one.
 */
#include "rest/call_centre/directory.hpp"

#include "main/dialling/key_table.hpp"
#include "main/rest_core/operation.hpp"
#include "rest/call_centre/agent_states.hpp"
#include "rest/call_centre/queue_store.hpp"
#include "rest/features/call_queues.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

// Serves as the writer of the `agentStateLabel` row in kAgentKeys. That row reads the same nested
// `state` as the `agentState` row, but the label is written in place of the raw text.
void writeStateLabel(const Association& assoc, const Element& parent, std::string_view key, TextView state) {
  parent.replaceText(key, agentStateLabel(assoc, state));
}

// From the user's agent record to the `callQueue` of its queue.
constexpr auto kAgentKeys = std::to_array<KeyMapping>({
    {"id", "agentId"},
    {{"state", "state"}, "agentState"},
    {{"state", "state"}, "agentStateLabel", writeStateLabel},
    {{"state", "device"}, "agentDevice"},
    {"allDevices", "agentAllDevices"},
    {"wrapUpTime", "agentWrapUpTime"},
    {"masterAgent", "masterAgent"},
    {"allowAgentCfx", "allowAgentCfx"},
    {"agentLoggedIn", "agentLoggedIn"},
});

// With id 17 the path is `acdQueue/17`, and without an id `acdQueue/list`.
Path oneOrAll(std::string_view resource, TextView id) {
  return id ? Path(resource).segment(id) : Path(resource).fixed("list");
}

int queryCallCenterResponse(Association& assoc, Transaction& transaction, const Element& response) {
  return result(assoc, transaction, 0, recordsAnswer(response, "callCenter"));
}

void appendAcdQueueInfo(const Element& answer, const Element& record) {
  // The internal group number is preferred, and the E.164 number stands in for it.
  const auto number = firstPresent(findAcdQueueInternalGroupNumber(record), findAcdQueueE164GroupNumber(record));
  // storeQueueAgentAndStatus later finds the queue by this `acdQueueId`.
  record.appendText("acdQueueId", record.getChildText("id"));
  if (nonEmpty(number)) record.appendText("acdGroupNumber", number);
  answer.appendChild(renamed(record, "callQueue"));
}

void dropNulls(const Element& record) {
  // Takes all members out and puts back those that are not null, so that a later copy does not
  // carry a JSON null over as a value.
  for (const auto& member : takeItems(record)) record.appendChild(unlessNull(member));
}

void storeQueueAgentAndStatus(Association& assoc, const Element& answer, const Element& agent) {
  const auto queue_id = memberText(agent, "queueId");
  // Stored before the search below, and so even when no queue in the answer has this id.
  storeAcdQueueAgentId(assoc, queue_id, memberText(agent, "id"));
  dropNulls(agent);
  // dropNulls works on one level only, so the nested `state` needs a call of its own.
  dropNulls(agent.getChild("state"));
  for (const auto& queue : answer.children()) {
    if (!sameText(queue.getChildText("acdQueueId"), queue_id)) continue;
    copyKeywise(assoc, queue, agent, kAgentKeys);
    queue.replaceText("allowStateChange", booleanText(!startsTrue(queue.getChildText("agentLoggedIn"))));
  }
}

int queryAcdQueueError(Association& assoc, Transaction& transaction, const Element&) {
  return queryCallqueueRest(assoc, transaction);
}

int queryAcdQueueState2Response(Association& assoc, Transaction& transaction, const Element& response) {
  for (const auto& agent : response.getChild("result").children()) {
    storeQueueAgentAndStatus(assoc, transaction.answer, agent);
  }
  return queryCallqueueRest(assoc, transaction);
}

int queryAcdQueueState2(Association& assoc, Transaction& transaction) {
  // From here on an error costs only the agent state: the queues already in `transaction.answer`
  // stay there while the chain goes on.
  transaction.on_http_error = queryAcdQueueError;
  const int code = requestResource(assoc, transaction, Path("queueAgent/list"), queryAcdQueueState2Response);
  // A negative code means that the request was not sent, so no response will come to finish the
  // transaction. It is finished here, with the queues collected so far.
  if (code < 0) result(assoc, transaction, notSentError(transaction), transaction.answer);
  return code;
}

int queryAcdQueueResponse(Association& assoc, Transaction& transaction, const Element& response) {
  // Set even when there is no payload, so that the next step finds a fresh answer. The queue store
  // is left as it is in that case.
  transaction.answer = newAnswer();
  if (payloadOf(response)) {
    const auto records = takeRecords(response);
    // The store gets the records first, because appendAcdQueueInfo then adds members to them and
    // renames them.
    storeAcdQueues(assoc, records);
    for (const auto& record : records) appendAcdQueueInfo(transaction.answer, record);
  }
  // The agent state is requested only if there is a queue to attach it to.
  return transaction.answer.hasChildren() ? queryAcdQueueState2(assoc, transaction)
                                          : queryCallqueueRest(assoc, transaction);
}

int queryQueueAgentsResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto own_id = assoc.getChildText("user", "id");
  const auto answer = newAnswer();
  for (const auto& agent : takeItems(response.getChild("result"))) {
    if (!memberText(agent, "id")) continue;
    // The label is written inside the agent's `state` element. A null state gets none.
    if (const auto state = unlessNull(agent.getChild("state"))) replaceAgentStateLabel(assoc, state);
    // Among the queue's agents, the one with the user's own id is the user, and its agent id is
    // remembered for the queue.
    if (sameText(memberText(agent, "userId"), own_id)) {
      storeAcdQueueAgentId(assoc, memberText(agent, "queueId"), agent.getChildText("id"));
    }
    answer.appendChild(renamed(agent, "agent"));
  }
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryCallCenter(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = oneOrAll("callCenter", idParameter(parameters, {"callCenterId"}));
  return fetch(assoc, transaction, path, queryCallCenterResponse);
}

int queryAcdQueue(Association& assoc, Transaction& transaction, const Element& parameters) {
  transaction.on_http_error = queryAcdQueueError;
  const auto path = oneOrAll("acdQueue", idParameter(parameters, {"queueId", "queueID"}));
  return fetch(assoc, transaction, path, queryAcdQueueResponse);
}

int queryQueueAgents(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto queue_id = queueIdOf(parameters);
  // Unlike the two queries above, this one has no form for all queues, so the id is mandatory.
  if (!queue_id) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto path = Path("acdQueue").segment(queue_id).fixed("agent");
  return send(assoc, transaction, rest_request(assoc, Method::Get, path), queryQueueAgentsResponse);
}

}  // namespace pal::velmor_ostrel
