/*
 * Asks for presence and sets the user's own, through requests that may first have to wait for the
 * rich presence definitions. Each public function checks its input and decides whether the
 * definitions are needed; withDefinitionsIf then runs the request function at once or after the
 * fetch. The group and users queries share one response handler, which reports record by record,
 * while the query for the user's own presence puts everything in its final answer.
 */
#include "rest/features/presence.hpp"

#include <vector>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "main/rest_core/user_features.hpp"
#include "rest/features/presence_definitions.hpp"
#include "rest/features/presence_report.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kRichActive = "richPresenceActive";

Path ownPresencePath(const Association& assoc) {
  return Path("user").segment(assoc.getChildText("user", "id")).fixed("presence");
}

// The user queries are stricter about this flag than the group query.
Path withRichFlag(Path path, const Element& parameters) {
  // Just these two spellings count, so "False" leaves the rich data on here, and any other value
  // is not passed on.
  const auto rich = parameters.getChildText(kRichActive);
  if (rich == "FALSE" || rich == "false") path.query("rich", "false");
  return path;
}

int withDefinitionsIf(bool needed, Association& assoc, Transaction& transaction, const Element& parameters,
                      Handler next) {
  // Stored definitions are used as they are and not fetched again.
  if (!needed || hasRichPresenceDefinitions(assoc)) return next(assoc, transaction, parameters);
  return fetchRichPresenceDefinitions(assoc, transaction, parameters, next);
}

int queryGroupPresenceResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto records = successfulResult(response);
  // Without a usable result the client gets the response's own code, and no progress is reported.
  if (!records) return result(assoc, transaction, resultCodeOf(response));
  for (const auto& record : records.children()) {
    const auto user = record.getChild("userId");
    // A report without a user could not be assigned to anyone, so such a record is skipped and the
    // rest still go out.
    if (!user) continue;
    const auto information = newInformation({user});
    forwardPresenceInfo(assoc, record, information);
    progress(assoc, transaction, "Presence", information);
  }
  // Ends the transaction after the last report. The presence data has already gone out as
  // progress, so this carries the code alone.
  return result(assoc, transaction, 0);
}

int requestGroupPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto desk_operator = parameters.getChildText("deskOp");
  const bool is_console = contains(assoc.getChildText("identification", "useragent"), "Operator");
  Path path("presence/group");
  // The client's own value wins. Without one it depends on the user agent: one containing
  // "Operator" gives "true", any other "false". Lower case is applied to both, so a given "TRUE"
  // is sent as "true".
  path.query("deskOp", toLower(desk_operator ? *desk_operator : booleanText(is_console)));
  if (startsFalse(parameters.getChildText(kRichActive))) path.query("rich", "false");
  if (startsTrue(parameters.getChildText("cfxInfo"))) path.query("cfxInfo", "true");
  // Takes out the handler that queryGroupPresence installed for the definitions fetch. If it
  // stayed, an HTTP error of this request would start the same request again.
  transaction.on_http_error = nullptr;
  return fetch(assoc, transaction, path, queryGroupPresenceResponse);
}

// A flag that the client gave comes first, and still decides.
int queryGroupPresenceRichError(Association& assoc, Transaction& transaction, const Element&) {
  const auto parameters = newElement("parameters");
  // fetchRichPresenceDefinitions left the client's parameters in the transaction. They are copied
  // into a new element, so that the added flag does not change the originals.
  parameters.appendChildrenOf(transaction.parameters);
  parameters.appendText(kRichActive, "false");
  return requestGroupPresence(assoc, transaction, parameters);
}

int requestUsersPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto users = parameters.getChild("users");
  if (!users) return result(assoc, transaction, kMandatoryFieldMissing);
  std::vector<std::string> ids;
  for (const auto& user : users.children()) ids.emplace_back(user.textView());
  // An empty user list is sent as one empty id, so queryList gets at least one entry.
  if (ids.empty()) ids.emplace_back();
  const auto path = withRichFlag(Path("presence/user").queryList("id", ids), parameters);
  return fetch(assoc, transaction, path, queryGroupPresenceResponse);
}

int queryUserPresenceResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto record = successfulResult(response);
  // The server's code is passed on as text when there is one, else the fixed text.
  if (!record) return result(assoc, transaction, response.getChildText("resultCode").value_or("EMPTYResponse"));
  const auto answer = newAnswer();
  // A record without a user still counts as a success, but its answer stays empty.
  if (record.hasChild("userId")) forwardPresenceInfo(assoc, record, answer);
  return result(assoc, transaction, 0, answer);
}

int requestUserPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  return fetch(assoc, transaction, withRichFlag(ownPresencePath(assoc), parameters), queryUserPresenceResponse);
}

Element presenceBody(const Association& assoc, const Element& parameters) {
  auto data = newJsonObject("data");
  if (const auto until = parameters.getChildText("validUntil")) {
    data.appendChild(newJsonInteger("validUntil", millisOf(*until)));
  }
  if (const auto note = parameters.getChildText("note")) data.appendChild(newJsonString("note", *note));
  if (const auto target = parameters.getChildText("cfuTarget")) {
    data.appendChild(newJsonString("cfuTarget", mapCfuTarget(*target)));
  }
  const auto activity = parameters.getChildText("activity");
  const auto label = parameters.getChild("activityLabel").textView();
  // A given activity is sent unchanged, even when a label comes with it. Otherwise the label is
  // looked up in the stored definitions, and is sent itself if none has it.
  data.appendChild(newJsonString("activity", activity ? *activity : activity_from_label(assoc, label)));
  return data;
}

int sendUserPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto request = rest_request(assoc, Method::Put, ownPresencePath(assoc), presenceBody(assoc, parameters));
  return send(assoc, transaction, request, answerChange);
}

}  // namespace

int queryGroupPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Covers the definitions fetch only: if that fails with an HTTP error, the group is still
  // queried, with the rich flag off unless the client gave one. It has to be set before
  // withDefinitionsIf, which may send the fetch.
  transaction.on_http_error = queryGroupPresenceRichError;
  const bool rich = !startsFalse(parameters.getChildText(kRichActive));
  return withDefinitionsIf(rich, assoc, transaction, parameters, requestGroupPresence);
}

int queryUsersPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Here the flag's presence decides and not its value: a client that gives it at all does not
  // wait for definitions.
  return withDefinitionsIf(!parameters.hasChild(kRichActive), assoc, transaction, parameters, requestUsersPresence);
}

int queryUserPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Checked before the definitions are fetched, so an incomplete path costs no request.
  if (!ownPresencePath(assoc).complete()) return result(assoc, transaction, kMandatoryFieldEmpty);
  return withDefinitionsIf(!parameters.hasChild(kRichActive), assoc, transaction, parameters, requestUserPresence);
}

int setUserPresence(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (!parameters.hasAnyChild({"activity", "activityLabel"})) return result(assoc, transaction, kMandatoryFieldMissing);
  if (!ownPresencePath(assoc).complete()) return result(assoc, transaction, kMandatoryFieldEmpty);
  // Definitions serve only to turn a label into an activity, so a given activity is sent straight
  // away.
  return withDefinitionsIf(!parameters.hasChild("activity"), assoc, transaction, parameters, sendUserPresence);
}

}  // namespace pal::velmor_ostrel
