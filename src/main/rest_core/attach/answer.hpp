// The answer with which every kind of attach ends.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

inline constexpr std::string_view kNoRestServerWarning = "No REST server given -- generating answer";

/// On an attach: what its answer will report as `failure`.
struct AttachFailure {
  Text failure;
};

/// Built from the association's sections, some of which it completes first: the user's `sipUri`, the domain's
/// `handoverNumber` and the provisioning's `serverVersion`.
Element buildAttachAnswer(Association& assoc, Transaction& transaction);

/// The same, after detecting the stacks anew. A given failure takes the place of the transaction's.
Element buildFreshAttachAnswer(Association& assoc, Transaction& transaction, TextView failure = {});

/// Servers before release 7.6 know the clients by other names. An unknown release counts as one of those.
void applyPre76UserAgent(Association& assoc);

}  // namespace pal::velmor_ostrel
