#include "rest/call_centre/queue_store.hpp"

#include <set>

#include "main/dialling/canonical.hpp"
#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kSection = "acdQueues";

std::string storedName(TextView queue_id) { return concat('q', queue_id); }

}  // namespace

void storeAcdQueues(Association& assoc, std::span<const Element> queues) {
  const auto store = assoc.replaceChild(newElement(kSection));
  std::set<std::string> names;
  for (const auto& queue : queues) {
    const auto [name, is_new] = names.insert(storedName(queue.getChildText("id")));
    if (is_new) store.appendChild(queue.cloneElement(*name));
  }
}

Element getAcdQueue(const Association& assoc, TextView queue_id) {
  return queue_id ? assoc.getChild(kSection, storedName(queue_id)) : Element();
}

bool isAcdQueue(const Association& assoc, TextView queue_id) { return static_cast<bool>(getAcdQueue(assoc, queue_id)); }

bool hasAcdQueues(const Association& assoc) { return assoc.getChild(kSection).hasChildren(); }

Text findAcdQueueInternalGroupNumber(const Element& queue) {
  for (const auto& entry : queue.getChild("phoneNumbers").children()) {
    auto internal = memberText(entry, "internal");
    if (internal && entry.getChildText("type") == "INTERNAL") return internal;
  }
  return std::nullopt;
}

Text findAcdQueueE164GroupNumber(const Element& queue) {
  for (const auto& entry : queue.getChild("phoneNumbers").children()) {
    if (auto e164 = memberText(entry, "e164")) return e164;
  }
  return std::nullopt;
}

Text findAcdQueueNumberByQueueId(const Association& assoc, TextView queue_id) {
  const auto queue = getAcdQueue(assoc, queue_id);
  if (auto internal = findAcdQueueInternalGroupNumber(queue); nonEmpty(internal)) return internal;
  const auto e164 = findAcdQueueE164GroupNumber(queue);
  if (!e164 || e164->empty()) return std::nullopt;
  // Without the "+" it would be taken for a local number, and get the country and area codes a second time.
  return withPlus(*e164);
}

void storeAcdQueueAgentId(Association& assoc, TextView queue_id, TextView agent_id) {
  if (!queue_id || !agent_id) return;
  if (const auto queue = getAcdQueue(assoc, queue_id)) {
    queue.replaceText("agentId", agent_id);
    assoc.info("storeAcdQueueAgentId: agent ", agent_id, " in queue ", queue_id);
  } else {
    assoc.error("storeAcdQueueAgentId: no queue ", queue_id);
  }
}

Text getAcdQueueAgentId(const Association& assoc, TextView queue_id) {
  const auto queue = getAcdQueue(assoc, queue_id);
  auto agent_id = queue.getChildText("agentId");
  if (!agent_id) assoc.error("getAcdQueueAgentId: ", queue ? "no agent id in queue " : "no queue ", queue_id);
  return agent_id;
}

Text queueIdOf(const Element& parameters) {
  return firstPresent(parameters.getChildText("queueId"), parameters.getChildText("queueID"));
}

}  // namespace pal::velmor_ostrel
