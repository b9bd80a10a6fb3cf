/*
 * Reads the user's call log, deletes from it and marks calls as seen. The response to a read is
 * first turned into the client's answer and then used as the occasion to refresh the token cookie.
 * Deleting and marking are single requests whose responses go to shared handlers.
 */
#include "rest/user_data/call_log.hpp"

#include "main/rest_core/auth_token.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "main/rest_core/server_version.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

// Below this major version, ids made of digits are sent as integers: "42" goes out as 42 to
// version 6 and as "42" to version 7.
constexpr int kFirstMajorWithTextIds = 7;

int answerCallLog(Association& assoc, Transaction& transaction, const Element& response) {
  const auto list = payloadOf(response);
  if (!succeeded(response) || !list) return result(assoc, transaction, failureOf(response));

  const auto answer = newAnswer();
  for (const auto& record : takeItems(list)) {
    // The list may hold children of other names, which are not calls and would otherwise show up
    // as log entries.
    if (record.getName() != "result_element") continue;
    replace_millis_by_utc(record, "callStart");
    answer.appendChild(renamed(record, "callLogList"));
  }
  return result(assoc, transaction, 0, answer);
}

// The answer comes first, and its return value is dropped, so the token refresh is also reached
// when reading the log has failed.
int getCallLogRestRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  answerCallLog(assoc, transaction, response);
  trigger_token_cookie_refresh(assoc, transaction);
  return 0;
}

// Without callLogIds the request goes out with no body. Blanks around an id are removed for the
// integer form, while an id sent as text keeps its exact characters.
Element seenIds(const Association& assoc, const Element& ids) {
  if (!ids) return {};
  const bool numeric = ostrel_version(assoc).major < kFirstMajorWithTextIds;
  auto list = newJsonArray("data");
  for (const auto& id : ids.children("id")) {
    const auto bare = trim(id.textView());
    list.appendChild(numeric && isDigits(bare) ? newJsonInteger("id", bare) : newJsonString("id", id.textView()));
  }
  return list;
}

}  // namespace

int getCallLogByUserId(Association& assoc, Transaction& transaction, const Element& parameters) {
  auto path = userPath(assoc).fixed("callLog");
  path.query("start", parameters.getChildText("startTime")).query("acd", parameters.getChildText("acd"));
  return fetch(assoc, transaction, path, getCallLogRestRestResponse);
}

int deleteServerCallLog(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = Path("callLog").segment(parameters.getChildText("id"));
  if (!path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);
  return send(assoc, transaction, rest_request(assoc, Method::Delete, path), answerChangeWithEmptyAnswer);
}

int markAsReadCallLog(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto ids = seenIds(assoc, parameters.getChild("callLogIds"));
  return send(assoc, transaction, rest_request(assoc, Method::Put, Path("callLog/seen"), ids), answerChange);
}

}  // namespace pal::velmor_ostrel
