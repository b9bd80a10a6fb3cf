/*
 * Takes records out of server responses, renames them and passes them to the client. Taking is
 * destructive: what takeItems, takeRecords or takeRecord has removed is no longer in the response,
 * so a handler can read it that way only once.
 */
#include "rest/lists.hpp"

#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {

std::vector<Element> takeItems(const Element& list) {
  std::vector<Element> items;
  while (list.hasChildren()) items.push_back(list.removeChild(list.getFirstChild()));
  return items;
}

std::vector<Element> takeRecords(const Element& response, std::string_view key) {
  if (response.hasChild("result", key)) return {response.removeChild("result")};
  auto records = takeItems(response.getChild("result"));
  // An item whose key is a JSON null is dropped just like one without the key.
  std::erase_if(records, [key](const Element& item) { return !unlessNull(item.getChild(key)); });
  return records;
}

Element recordsAnswer(const Element& response, std::string_view name) {
  auto answer = newAnswer();
  for (const auto& record : takeRecords(response)) answer.appendChild(renamed(record, name));
  return answer;
}

Element takeRecord(const Element& response) {
  const auto record = response.removeChild("result");
  const auto kind = record.jsonKind();
  // A plain result passes only when its text is empty; one with text gives an absent element.
  return kind == JsonKind::Object || (kind == JsonKind::Plain && record.textView().empty()) ? record : Element();
}

Element withItems(Element list, std::span<const Element> items) {
  for (const auto& item : items) list.appendChild(item);
  return list;
}

Element renamed(Element element, std::string_view name) {
  if (element) element.setName(name);
  return element;
}

void allowChunks(const Element& request, const Element& parameters) { request.appendCopies(parameters, {"chunkSize"}); }

int answerList(Association& assoc, Transaction& transaction, const Element& response, Element items) {
  // Pieces come first: they are reported as progress and leave the transaction open for the next
  // one.
  if (isPartial(response)) {
    items.setName("information");
    return progress(assoc, transaction, "DataChunk", std::move(items));
  }
  if (!succeeded(response)) return result(assoc, transaction, failureOf(response));
  return result(assoc, transaction, 0, std::move(items));
}

}  // namespace pal::velmor_ostrel
