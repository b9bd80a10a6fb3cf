#include "rest/features/agent_state.hpp"

#include <algorithm>
#include <vector>

#include "main/rest_core/http_error.hpp"
#include "main/rest_core/operation.hpp"
#include "rest/call_centre/queue_store.hpp"
#include "rest/call_control/devices.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kLoggedIn = "LOGGED_IN";
constexpr std::string_view kLoggedOut = "LOGGED_OUT";

struct AgentState {
  std::string_view state;     // For call-queue features.
  std::string_view acdstate;  // For ACD queues and agents.
  Text acddevuri;
  bool has_device_parameter = false;
};

struct Step {
  Path path;
  std::vector<std::string> queue_ids;  // What fails with it. None for a request that covers all queues of a kind.
};

struct AgentChain {
  std::vector<Step> steps;
  std::size_t sent = 0;
  Element failedQueue;  // Absent until a request fails.
};

Text deviceUri(const Association& assoc, const Text& device) {
  if (!nonEmpty(device)) return std::nullopt;
  auto found = findUserDeviceByDevId(assoc, device);
  if (!found) found = findUserDeviceBySipUri(assoc, device);
  return firstPresent(found.getChildText("sipUri"), device);
}

std::vector<std::string> namedQueues(const Element& parameters) {
  std::vector<std::string> ids;
  if (!parameters.hasAnyChild({"id", "queueId", "queueID"})) return ids;
  for (const auto& child : parameters.children()) {
    const auto name = toLower(child.getName());
    if (name == "id" || name == "queueid") ids.emplace_back(child.textView());
  }
  return ids;
}

Path featureQueuesPath(const AgentState& wanted) { return Path("feat/callQueue").query("state", wanted.state); }

std::vector<Step> stepsForAllQueues(const Association& assoc, const AgentState& wanted) {
  std::vector<Step> steps = {{featureQueuesPath(wanted), {}}};
  if (hasAcdQueues(assoc)) {
    steps.push_back({Path("acdQueue/state").query("state", wanted.acdstate).query("dev", wanted.acddevuri), {}});
  }
  return steps;
}

// One request serves all ACD queues in which the user's agent id is known. Each other queue needs its own.
std::vector<Step> stepsForQueues(const Association& assoc, const AgentState& wanted,
                                 const std::vector<std::string>& ids) {
  std::vector<Step> steps;
  std::vector<std::string> agents;
  std::vector<std::string> agents_queues;
  for (const auto& id : ids) {
    if (!isAcdQueue(assoc, id)) {
      steps.push_back({featureQueuesPath(wanted).query("featId", id), {id}});
    } else if (const auto agent = getAcdQueueAgentId(assoc, id)) {
      agents.push_back(*agent);
      agents_queues.push_back(id);
    } else {
      steps.push_back({Path("acdQueue").segment(id).fixed("state").query("state", wanted.acdstate), {id}});
    }
  }
  if (agents.empty()) return steps;

  // An empty `devId` is passed on only when this is the sole request.
  const auto device = steps.empty() && wanted.has_device_parameter ? concat(wanted.acddevuri) : wanted.acddevuri;
  auto path = Path("queueAgent/state").query("state", wanted.acdstate).queryList("agents", agents).query("dev", device);
  steps.push_back({std::move(path), std::move(agents_queues)});
  return steps;
}

int sendNextStep(Association& assoc, Transaction& transaction);

int agentUpdateHttpError(Association& assoc, Transaction& transaction, const Element&) {
  auto& chain = transaction.fields<AgentChain>();
  const auto& failed = chain.steps[chain.sent - 1].queue_ids;
  if (!chain.failedQueue) chain.failedQueue = newElement("failedQueue");
  for (const auto& id : failed) chain.failedQueue.appendText("id", id);

  // When both requests for all queues fail, nothing was changed: the second error is the result.
  if (!failed.empty()) transaction.on_http_error = agentUpdateHttpError;
  return sendNextStep(assoc, transaction);
}

int updateAgentStateResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (const auto refusal = refusalOf(response)) return HttpErrorResponse(assoc, transaction, newHttpError(*refusal));
  return sendNextStep(assoc, transaction);
}

int sendNextStep(Association& assoc, Transaction& transaction) {
  auto& chain = transaction.fields<AgentChain>();
  if (chain.sent == chain.steps.size()) {
    return result(assoc, transaction, 0, chain.failedQueue ? newAnswer({chain.failedQueue}) : Element());
  }
  const auto request = rest_request(assoc, Method::Put, chain.steps[chain.sent++].path);
  return send(assoc, transaction, request, updateAgentStateResponse);
}

int updateAgentState(Association& assoc, Transaction& transaction, const Element& parameters, std::string_view state,
                     std::string_view acdstate) {
  const auto ids = namedQueues(parameters);
  if (!std::ranges::all_of(ids, nonEmpty)) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto device = parameters.getChildText("devId");
  const AgentState wanted{.state = state,
                          .acdstate = acdstate,
                          .acddevuri = deviceUri(assoc, device),
                          .has_device_parameter = device.has_value()};

  auto& steps = transaction.fields<AgentChain>().steps;
  steps = ids.empty() ? stepsForAllQueues(assoc, wanted) : stepsForQueues(assoc, wanted, ids);
  if (steps.size() > 1) transaction.on_http_error = agentUpdateHttpError;
  return sendNextStep(assoc, transaction);
}

}  // namespace

int agentLogin(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto acdstate = parameters.getChild("agentState");
  return updateAgentState(assoc, transaction, parameters, kLoggedIn, acdstate ? acdstate.textView() : kLoggedIn);
}

int agentLogout(Association& assoc, Transaction& transaction, const Element& parameters) {
  return updateAgentState(assoc, transaction, parameters, kLoggedOut, kLoggedOut);
}

}  // namespace pal::velmor_ostrel
