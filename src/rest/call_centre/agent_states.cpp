/*
 * Fetches the definitions of the agent states and looks up labels in the stored copy.
 * queryAgentStateDefResponse writes the `agentStateDefs` section and getAgentStateDefinition reads
 * it, so a lookup with no stored definitions gives back the text it was given.
 */
#include "rest/call_centre/agent_states.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kSection = "agentStateDefs";

Element getAgentStateDefinition(const Association& assoc, TextView key) {
  for (const auto& definition : assoc.getChild(kSection).children("agentStateDefinition")) {
    // Comparing the label too lets a text that is already a label find its definition.
    if (sameText(definition.getChildText("agentState"), key) || sameText(definition.getChildText("stateLabel"), key)) {
      return definition;
    }
  }
  return {};
}

void appendAgentStateDef(const Element& answer, const Element& record) {
  // A record without a state is left out, as is its label.
  if (!memberText(record, "state")) return;
  const auto definition = answer.appendChild(newElement("agentStateDefinition"));
  definition.appendText("agentState", record.getChildText("state"));
  definition.appendText("stateLabel", memberText(record, "label"));
}

int queryAgentStateDefResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto list = payloadOf(response);
  // A success without a payload ends here as well, so the stored section is replaced only after a
  // usable response.
  if (!succeeded(response) || !list) return result(assoc, transaction, resultCodeOf(response));

  const auto answer = newAnswer();
  for (const auto& record : list.children()) appendAgentStateDef(answer, record);
  // The copy takes the section's name, while `answer` keeps its own for the client.
  assoc.storeSection(answer.cloneElement(kSection));
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryAgentStateDefinitions(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, Path("agentStateDef/list"), queryAgentStateDefResponse);
}

std::string agentStateLabel(const Association& assoc, TextView state) {
  return getAgentStateDefinition(assoc, state).getChildText("stateLabel").value_or(concat(state));
}

void replaceAgentStateLabel(const Association& assoc, const Element& element) {
  element.replaceText("stateLabel", agentStateLabel(assoc, element.getChildText("state")));
}

}  // namespace pal::velmor_ostrel
