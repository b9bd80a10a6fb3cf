// Finding the session key by which the server's collaboration interface knows a running conference.
#pragma once

#include "main/rest_core/collaboration.hpp"

namespace pal::velmor_ostrel {

/// Asks the server for the session, and answers with it unless the transaction has an `on_collab_session`.
int queryConferenceSession(Association& assoc, Transaction& transaction, const Element& parameters);

/// Keeps the parameters, and runs `next` with the stored session that they name, else with the one that the server
/// gives. When they hold the key itself, `next` runs at once with an absent session.
int resolveConferenceSession(Association& assoc, Transaction& transaction, const Element& parameters, Handler next);

/// The same for an operation that acts on the conference: it fails when the server's answer holds no session.
int requireConferenceSession(Association& assoc, Transaction& transaction, const Element& parameters, Handler next);

/// The key for `next` to use. A stored session has none after its meeting has ended.
Text resolvedSessionKey(const Transaction& transaction, const Element& session);

/// Sends a request without a body for the session of the parameters' `sessionKey`, which may be absent.
int sendToConference(Association& assoc, Transaction& transaction, const Element& parameters, Method method,
                     const Path& path, Handler on_response);

}  // namespace pal::velmor_ostrel
