#include "rest/features/agent_state.hpp"

#include <algorithm>
#include <optional>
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
  std::string_view state;  // For call-queue features.
  std::string acdstate;    // For ACD queues and agents.
  Text acddevuri;
  bool has_device_parameter = false;
};

struct Step {
  std::optional<Path> path;            // None for a single queue, whose kind is looked up when its turn comes.
  std::vector<std::string> queue_ids;  // What fails with it. None for a request that covers all queues of a kind.
};

struct AgentChain {
  AgentState wanted;
  std::vector<Step> steps;
  std::size_t sent = 0;
  bool submitting = false;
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

Path singleQueuePath(const Association& assoc, const AgentState& wanted, const std::string& id) {
  if (!isAcdQueue(assoc, id)) return featureQueuesPath(wanted).query("featId", id);
  return Path("acdQueue").segment(id).fixed("state").query("state", wanted.acdstate);
}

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
    if (const auto agent = isAcdQueue(assoc, id) ? getAcdQueueAgentId(assoc, id) : std::nullopt) {
      agents.push_back(*agent);
      agents_queues.push_back(id);
    } else {
      steps.push_back({std::nullopt, {id}});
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
  return chain.submitting ? 0 : sendNextStep(assoc, transaction);
}

int updateAgentStateResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (const auto refusal = refusalOf(response)) return HttpErrorResponse(assoc, transaction, newHttpError(*refusal));
  return sendNextStep(assoc, transaction);
}

int submitStep(Association& assoc, Transaction& transaction, AgentChain& chain) {
  const auto& step = chain.steps[chain.sent++];
  const auto path = step.path ? *step.path : singleQueuePath(assoc, chain.wanted, step.queue_ids.front());
  transaction.on_response = updateAgentStateResponse;
  chain.submitting = true;
  const int code = submit_authenticated(assoc, transaction, rest_request(assoc, Method::Put, path));
  chain.submitting = false;
  return code;
}

// Without credentials the error handler runs inside the submission. It leaves the next step to this loop, so that the
// stack does not grow with the client's list.
int sendNextStep(Association& assoc, Transaction& transaction) {
  auto& chain = transaction.fields<AgentChain>();
  while (chain.sent < chain.steps.size()) {
    const int code = submitStep(assoc, transaction, chain);
    if (code == kNotSent) result(assoc, transaction, notSentError(transaction));
    if (code != kNoCredentials || transaction.hasResult()) return code;
  }
  return result(assoc, transaction, 0, chain.failedQueue ? newAnswer({chain.failedQueue}) : Element());
}

int updateAgentState(Association& assoc, Transaction& transaction, const Element& parameters, std::string_view state,
                     std::string_view acdstate) {
  const auto ids = namedQueues(parameters);
  if (!std::ranges::all_of(ids, nonEmpty)) return result(assoc, transaction, kMandatoryParameterMissing);
  const auto device = parameters.getChildText("devId");
  auto& chain = transaction.fields<AgentChain>();
  chain.wanted = {.state = state,
                  .acdstate = std::string(acdstate),
                  .acddevuri = deviceUri(assoc, device),
                  .has_device_parameter = device.has_value()};
  chain.steps = ids.empty() ? stepsForAllQueues(assoc, chain.wanted) : stepsForQueues(assoc, chain.wanted, ids);
  if (chain.steps.size() > 1) transaction.on_http_error = agentUpdateHttpError;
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
