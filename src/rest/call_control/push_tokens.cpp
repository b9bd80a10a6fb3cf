#include "rest/call_control/push_tokens.hpp"

#include "main/rest_core/operation.hpp"
#include "rest/call_control/records.hpp"

namespace pal::velmor_ostrel {
namespace {

// Incomplete when the parameters name no device.
Path deviceTokensPath(const Element& parameters) {
  return Path("dev").segment(idParameter(parameters, {"devId", "deviceId"})).fixed("pushToken");
}

// The server lists a scope as texts, the client as the names of empty children.
Element tokenEntry(const Element& record) {
  auto entry = record.cloneElement("pushToken");
  entry.replaceText("tokenId", record.getChildText("id"));
  if (const auto names = record.getChild("scope")) {
    const auto scope = entry.replaceChild(newElement("scope"));
    for (const auto& name : names.children()) scope.appendChild(newElement(name.textView()));
  }
  return entry;
}

// Absent when a mandatory member is missing.
Element tokenRecord(const Element& parameters) {
  const auto app = parameters.getChildText("app");
  const auto os = parameters.getChildText("os");
  const auto token = parameters.getChildText("token");
  const auto bundle = parameters.getChildText("bundle");
  if (!app || !os || !token || !bundle) return {};

  const auto scope = newJsonArray("scope");
  for (const auto& name : parameters.getChild("scope").children()) {
    scope.appendChild(newJsonString("scope_element", toUpper(name.getName())));
  }
  return newJsonObject("data", {newJsonString("app", toUpper(*app)), newJsonString("os", toUpper(*os)),
                                newJsonString("token", *token), newJsonString("bundle", *bundle), scope});
}

int getPushTokensForDeviceResponse(Association& assoc, Transaction& transaction, const Element& response) {
  return answerRecords(assoc, transaction, response, "pushTokens", tokenEntry);
}

}  // namespace

int getPushTokensForDevice(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = deviceTokensPath(parameters);
  if (!path.complete()) return result(assoc, transaction, kMandatoryParameterMissing);
  return fetch(assoc, transaction, path, getPushTokensForDeviceResponse);
}

int storePushTokenForDevice(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = deviceTokensPath(parameters).query("replace", parameters.getChildText("replace"));
  const auto record = tokenRecord(parameters);
  if (!path.complete() || !record) return result(assoc, transaction, kMandatoryParameterMissing);
  return send(assoc, transaction, rest_request(assoc, Method::Post, path, record), answerChange);
}

int deletePushToken(Association& assoc, Transaction& transaction, const Element& parameters) {
  auto path = Path("pushToken").segment(parameters.getChildText("tokenId"));
  if (const auto token = parameters.getChildText("token"); token && !path.complete()) {
    path = deviceTokensPath(parameters).query("token", token).query("app", parameters.getChildText("app"));
  }
  if (!path.complete()) return result(assoc, transaction, kMandatoryParameterMissing);
  return send(assoc, transaction, rest_request(assoc, Method::Delete, path), answerChange);
}

}  // namespace pal::velmor_ostrel
