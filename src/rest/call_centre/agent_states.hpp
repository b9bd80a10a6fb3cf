// The states that an agent can be in, with their labels. They are kept in the persistent section `agentStateDefs`.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

int queryAgentStateDefinitions(Association& assoc, Transaction& transaction, const Element& parameters);

/// The label of the first definition whose state or label is that text. A state without a label is its own.
std::string agentStateLabel(const Association& assoc, TextView state);

/// Sets the element's `stateLabel` for its `state`.
void replaceAgentStateLabel(const Association& assoc, const Element& element);

}  // namespace pal::velmor_ostrel
