// The layer's own refusals: what a client or a peer handed it that no engine may see, such as a line break in the
// value of a header, which would let the value end the header and begin another. Every door that checks a request
// refuses by this one rule, so that the result says what was refused, whatever the host would say of the code.
#pragma once

#include "pal/host/association.hpp"

namespace pal {

/// The code of a refusal, as the engines give it for an invalid argument.
inline constexpr int kRefused = -22;

/// Logs what was refused from which request of the transaction, and keeps it for the transaction's result. `what`
/// names a part of the request, never its value ("line break in dst_uri"). Returns kRefused.
int refuse(const Association& assoc, Transaction& transaction, std::string_view request, std::string_view what);

/// A door calls it when an engine fails a request of the transaction in the way that a refusal reads: the failure is
/// then the engine's own, and its text is the engine's.
void clearRefusal(Transaction& transaction);

/// The result text of the transaction's last refusal, "EINVAL: " and what was refused. Nothing when it has none.
Text refusalOf(const Transaction& transaction);

}  // namespace pal
