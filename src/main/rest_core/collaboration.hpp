// The server's collaboration interface: its requests, the query for a conference's session, and the session store.
#pragma once

#include "main/rest_core/request.hpp"

namespace pal::velmor_ostrel {

/// On a transaction that asks for a session. Both continuations are cleared when the answer comes, and whichever of
/// them runs gives the result itself.
struct CollabSessionQuery {
  /// Takes the session. Without it, a copy of the session is the answer.
  Handler on_collab_session = nullptr;
  /// Takes an answer that has neither a session nor a refusal. Without it, the result is 0 with an empty answer.
  Handler on_no_session = nullptr;
  /// Is stored with the session, so that the token finds it again.
  Text meetingToken;
};

/// The JSESSIONID that goes with a session key: that of its stored session, else the cookie's.
Text webSessionId(const Association& assoc, TextView session_key);

/// A request with the collaboration base URL, the session's key and its JSESSIONID. The caller submits it.
Element collab_rest_request(const Association& assoc, Method method, Path path, TextView session_key = {});

/// Asks by the `meetingToken`, else the `meetingUniqueName`, of the parameters' `identification`. The parameters take
/// the place of those that the transaction kept. Like the next one, it reports a failure to send itself.
int query_plenvo_session(Association& assoc, Transaction& transaction, const Element& parameters);

/// A `passphrase` among the transaction's kept parameters wins over the given one.
int querySessionWithToken(Association& assoc, Transaction& transaction, std::string_view token, TextView passphrase);

/// Completes and stores the session in the response's `result`, and goes on as CollabSessionQuery says. A refusal
/// without a session is the result.
int queryConferenceSessionResponse(Association& assoc, Transaction& transaction, const Element& response);

/// Keeps a copy in `collabMeetings`, unless the session has no `meetingDataId`.
void storeConferenceSession(Association& assoc, const Element& session, TextView meeting_token);

/// The stored session itself that a meeting data id, meeting token or session key names.
Element getConferenceSession(const Association& assoc, TextView name);
Text getConferenceSessionKey(const Association& assoc, TextView name);

}  // namespace pal::velmor_ostrel
