#include "rest/features/call_queues.hpp"

#include <algorithm>
#include <vector>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_version.hpp"
#include "rest/call_centre/directory.hpp"

namespace pal::velmor_ostrel {
namespace {

// Every form in which a queue may list the user among its agents.
std::vector<Text> ownAgentUris(const Association& assoc) {
  const auto identification = assoc.getChild("identification");
  const auto provisioning = assoc.getChild("provisioning");
  std::vector uris = {identification.getChildText("provname"), identification.getChildText("sipUri")};

  const auto domain = firstPresent(assoc.getChildText("domain", "domainName"), identification.getChildText("domain"));
  const auto addNumber = [&](std::string_view prefix, const Text& number) {
    if (number && domain) uris.emplace_back(concat(prefix, number, '@', domain));
  };
  const auto main = firstPresent(provisioning.getChildText("MainNumber"), identification.getChildText("mainNumber"));
  addNumber("",
            firstPresent(provisioning.getChildText("InternalNumber"), identification.getChildText("internalNumber")));
  addNumber("", main);
  addNumber("+", main);
  return uris;
}

Text getCallQueueAgentState(const Element& record, const std::vector<Text>& own_uris) {
  for (const auto& agent : record.getChild("agents").children()) {
    const auto uri = agent.getChildText("uri");
    if (uri && std::ranges::count(own_uris, uri) > 0) return agent.getChildText("state");
  }
  return std::nullopt;
}

Element callQueueEntry(const Element& record, const std::vector<Text>& own_uris) {
  auto entry = newElement("callQueue");
  entry.appendText("name", concat(record.getChildText("firstName"), record.getChildText("lastName")));
  entry.appendText("id", record.getChildText("featId"));
  for (const auto& field : record.children()) {
    const auto name = field.getName();
    if (name != "id" && name != "agents" && name != "numbers") entry.replaceChild(field);
  }
  entry.appendText("agentState", getCallQueueAgentState(record, own_uris).value_or(""));
  return entry;
}

int onQueryCallResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto records = payloadOf(response);
  if (!records) return result(assoc, transaction, "Empty_Response");
  const auto answer = firstPresent(transaction.answer, newAnswer());
  const auto own_uris = ownAgentUris(assoc);
  for (const auto& record : records.children()) {
    if (record.getChildText("featStatus") == "ACTIVE") answer.appendChild(callQueueEntry(record, own_uris));
  }
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int queryCallQueue(Association& assoc, Transaction& transaction, const Element& parameters) {
  return hasCallCenter(assoc) ? queryAcdQueue(assoc, transaction, parameters) : queryCallqueueRest(assoc, transaction);
}

int queryCallqueueRest(Association& assoc, Transaction& transaction, const Element&) {
  transaction.on_http_error = nullptr;
  return fetch(assoc, transaction, Path("feat/callQueue"), onQueryCallResponse);
}

}  // namespace pal::velmor_ostrel
