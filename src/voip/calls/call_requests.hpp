// The requests to the user agent that several call operations make alike.
#pragma once

#include "pal/host/association.hpp"

namespace pal::pjsip {

/// A "call" argument that names a call.
Element callArgument(TextView call_id);

/// A "call" argument with a SIP status, for `answer_call` or `hangup`. Absent texts are left out.
Element callArgument(TextView call_id, TextView code, TextView reason);

/// Listens with the argument, then acts, and returns the user agent's code. A refusal stops the listening and is the
/// transaction's result.
int listenAndPerform(Association& assoc, Transaction& transaction, SipPrimitive primitive, const Element& argument);

/// As listenAndPerform for `make_call`. The call's events go to `on_event`, and its index is kept as `pjcid`.
int placeCall(Association& assoc, Transaction& transaction, const Element& call, Handler on_event);

/// Clears a call that a transfer has made needless.
int hangUpTransferred(Association& assoc, Transaction& transaction, TextView call_id);

}  // namespace pal::pjsip
