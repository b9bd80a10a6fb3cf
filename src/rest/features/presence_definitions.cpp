/*
 * Fetches the rich presence definitions, keeps them in the association and translates between
 * activities and labels. One response handler serves two uses: a client's query is answered with
 * the list, while an operation that waits goes on with its next step. The waiting step lies in the
 * transaction's fields and its parameters in the transaction itself, so both must be set before
 * the request goes out.
 */
#include "rest/features/presence_definitions.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kStore = "richPresenceDefs";

struct WaitingForDefinitions {
  Handler next = nullptr;
};

// Absent, with the store left as it was, for an answer that holds no definitions.
Element storeDefinitions(Association& assoc, const Element& response) {
  const auto records = successfulResult(response);
  if (!records) return {};
  const auto store = newElement(kStore);
  for (const auto& record : records.children()) {
    // The activity becomes the element's name, which lets replace_activity_label find a definition
    // directly by name. Records without an activity are left out.
    if (const auto activity = record.getChildText("activity")) store.appendChild(record.cloneElement(*activity));
  }
  return assoc.storeSection(store);
}

Element activityList(const Element& store) {
  auto list = newElement("activityList");
  for (const auto& definition : store.children()) {
    const auto activity = list.appendChild(newElement("activity", {newElement("name", definition.getName())}));
    activity.appendCopies(definition, {"label", "refActivity"});
  }
  return list;
}

int queryRichPresenceDefResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto store = storeDefinitions(assoc, response);
  // Checked before the store, because a waiting operation goes on even when nothing could be
  // stored; labels then fall back to the activity itself.
  if (const auto* waiting = transaction.find<WaitingForDefinitions>()) {
    return waiting->next(assoc, transaction, transaction.parameters);
  }
  if (!store) return result(assoc, transaction, resultCodeOf(response));
  return result(assoc, transaction, 0, newAnswer({newElement("richPresencestate", {activityList(store)})}));
}

}  // namespace

int queryRichPresenceDefinitions(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, Path("richPresenceDef/list"), queryRichPresenceDefResponse);
}

bool hasRichPresenceDefinitions(const Association& assoc) { return assoc.hasChild(kStore); }

int fetchRichPresenceDefinitions(Association& assoc, Transaction& transaction, const Element& parameters,
                                 Handler next) {
  // The answer comes in after this call, when the caller's parameters are out of reach. The error
  // handler of the group query reads them from here too.
  transaction.parameters = parameters;
  transaction.fields<WaitingForDefinitions>().next = next;
  return queryRichPresenceDefinitions(assoc, transaction, {});
}

void replace_activity_label(const Association& assoc, const Element& rich_presence) {
  const auto activity = rich_presence.getChildText("activity");
  if (!activity) return;
  const auto definition = assoc.getChild(kStore, *activity);
  // Label and icon fall back separately. For an activity "lunch" that has a label but no
  // refActivity, the label is the defined one and the icon is "lunch".
  rich_presence.appendText("activityLabel", firstPresent(definition.getChildText("label"), activity));
  rich_presence.appendText("activityIcon", firstPresent(definition.getChildText("refActivity"), activity));
}

std::string activity_from_label(const Association& assoc, std::string_view label) {
  for (const auto& definition : assoc.getChild(kStore).children()) {
    // The first match wins if two activities share a label. A definition without a label does not
    // match, not even an empty text.
    if (definition.getChildText("label") == label) return std::string(definition.getName());
  }
  return std::string(label);
}

}  // namespace pal::velmor_ostrel
