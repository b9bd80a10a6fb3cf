#include "rest/call_control/client_data.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kStorage = "cliStorage";

struct ClientDataQuery {
  bool jsonlike_answer = false;
};

// Anywhere in the key: a letter, any letters and digits, and a full stop.
bool hasApplicationPrefix(std::string_view key) {
  bool in_name = false;
  for (const char c : key) {
    if (in_name && c == '.') return true;
    in_name = isLetter(c) || (in_name && isDigit(c));
  }
  return false;
}

Element storedPairs(const Element& kvpairs) {
  auto data = newJsonObject("data");
  for (const auto& pair : kvpairs.children()) {
    const bool spelled_out = pair.getName() == "kvpair";
    const auto key = spelled_out ? pair.getChild("key").textView() : pair.getName();
    const auto value = spelled_out ? pair.getChild("value").textView() : pair.textView();
    if (hasApplicationPrefix(key)) data.appendChild(newJsonString(key, value));
  }
  return data;
}

int sendSelection(Association& assoc, Transaction& transaction, Method method, const Element& parameters,
                  Handler on_response) {
  const auto keys = usableNames(parameters.getChild("kvkeys"));
  const auto applications = usableNames(parameters.getChild("applications"));
  if (keys.empty() && applications.empty()) return result(assoc, transaction, kMandatoryParameterMissing);
  Path path(kStorage);
  for (const auto& key : keys) path.query("key", key);
  for (const auto& application : applications) path.query("app", application);
  return send(assoc, transaction, rest_request(assoc, method, path), on_response);
}

int queryClientDataResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto stored = payloadOf(response);
  if (!stored) return result(assoc, transaction, 0, newAnswer());
  if (transaction.fields<ClientDataQuery>().jsonlike_answer) {
    return result(assoc, transaction, 0, stored.cloneElement("answer"));
  }
  const auto kvpairs = newElement("kvpairs");
  for (const auto& member : stored.children()) {
    if (!member.hasChildren()) kvpairs.appendChild(newKvPair(member.getName(), member.textView()));
  }
  return result(assoc, transaction, 0, newAnswer({kvpairs}));
}

}  // namespace

int storeClientData(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto request = rest_request(assoc, Method::Put, Path(kStorage), storedPairs(parameters.getChild("kvpairs")));
  return send(assoc, transaction, request, answerChangeWithEmptyAnswer);
}

int queryClientData(Association& assoc, Transaction& transaction, const Element& parameters) {
  transaction.fields<ClientDataQuery>().jsonlike_answer = containsTrue(parameters.getChildText("jsonlike"));
  return sendSelection(assoc, transaction, Method::Get, parameters, queryClientDataResponse);
}

int deleteClientData(Association& assoc, Transaction& transaction, const Element& parameters) {
  return sendSelection(assoc, transaction, Method::Delete, parameters, answerChangeWithEmptyAnswer);
}

std::vector<std::string> usableNames(const Element& list) {
  std::vector<std::string> names;
  for (const auto& item : list.children()) {
    if (longerThan(item.textView(), 1)) names.emplace_back(item.textView());
  }
  return names;
}

Element newKvPair(std::string_view key, std::string_view value) {
  return newElement("kvpair", {newElement("key", key), newElement("value", value)});
}

}  // namespace pal::velmor_ostrel
