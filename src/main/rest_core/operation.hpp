// The shape that nearly every REST operation has: send a request, then turn its answer into the result.
#pragma once

#include "main/rest_core/authentication.hpp"

namespace pal::velmor_ostrel {

inline constexpr std::string_view kEmptyResponse = "EmptyResponse";
inline constexpr std::string_view kMandatoryFieldMissing = "MANDATORY_FIELD_MISSING";

/// Sends with the user's credentials, and has `on_response` take the answer. A request that does not go out gives the
/// result "ConnectionError" and a negative return. HTTP errors go to `on_http_error`, or become the result.
int send(Association& assoc, Transaction& transaction, const Element& request, Handler on_response);

/// Sends a GET. A path that lacks one of its segments gives the result "MANDATORY_FIELD_EMPTY".
int fetch(Association& assoc, Transaction& transaction, const Path& path, Handler on_response);

/// Sends a GET as one step of several, and leaves it to the caller to report kNotSent.
int requestResource(Association& assoc, Transaction& transaction, const Path& path, Handler on_response);

/// As `send`, without credentials.
int sendPlain(Association& assoc, Transaction& transaction, const Element& request, Handler on_response);

/// Absent for a JSON null.
Element unlessNull(const Element& member);

/// The text of a member of the server's record. Nothing for a null, which would read as an empty text.
Text memberText(const Element& record, std::string_view name);

/// The answer's `result`, unless that is null.
Element payloadOf(const Element& response);

/// An answer's `result`, or the answer itself when it has none.
Element contentOf(const Element& response);

/// The answer's `resultCode` is "SUCCESS".
bool succeeded(const Element& response);

/// The payload of an answer that succeeded. Absent for any other.
Element successfulResult(const Element& response);

/// The answer is a piece of a list, and more will follow.
bool isPartial(const Element& response);

/// The `resultCode` of an answer that refuses: one that is present, and neither "SUCCESS" nor "PARTIAL".
Text refusalOf(const Element& response);

/// The refusal of an answer that has no payload either.
Text bareRefusalOf(const Element& response);

/// The result for an answer that is of no use: its refusal, else "EmptyResponse".
std::string failureOf(const Element& response);

/// The same, for the queries to which "SUCCESS" without content is a success: any `resultCode` is handed on.
std::string resultCodeOf(const Element& response);

/// Answer handlers for a change. A refusal is the result; else it is 0, without an answer or with an empty one.
int answerChange(Association& assoc, Transaction& transaction, const Element& response);
int answerChangeWithEmptyAnswer(Association& assoc, Transaction& transaction, const Element& response);

/// An answer handler that makes a refusal the result, and leaves any other answer to `Step`.
template <Handler Step>
int unlessRefused(Association& assoc, Transaction& transaction, const Element& response) {
  const auto refusal = refusalOf(response);
  return refusal ? result(assoc, transaction, *refusal) : Step(assoc, transaction, response);
}

}  // namespace pal::velmor_ostrel
