/*
 * Lists and changes the function keys of the user's soft phone. A change first reads the present
 * keys, applies the requested changes in order to a working list, and sends that list back in one
 * request. The response to this write is answered in the same form as a query.
 */
#include "rest/user_data/function_keys.hpp"

#include <algorithm>

#include "main/rest_core/operation.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

using Keys = std::vector<Element>;

// These names change single keys and keep the rest, unlike a plain functionKey.
constexpr auto kUpdates =
    std::to_array<std::string_view>({"insert", "insertFunctionKey", "replace", "replaceFunctionKey"});
constexpr auto kDeletions = std::to_array<std::string_view>({"delete", "deleteFunctionKey"});

Path functionKeysRestPath() { return Path("user/softPhoneFuncKey"); }

int queryFunctionKeysResponse(Association& assoc, Transaction& transaction, const Element& response) {
  return result(assoc, transaction, 0, recordsAnswer(response, "functionKey"));
}

// The id or else the key number by which the change names this key. Nothing when it names another.
Text matchOf(const Element& key, const Element& change) {
  // The id is tried first. When it does not match, the key number can still do so.
  for (const auto* member : {"id", "keyNum"}) {
    if (auto value = change.getChildText(member); sameText(memberText(key, member), value)) return value;
  }
  return std::nullopt;
}

Element findFunctionKeyEntry(const Keys& keys, const Element& change) {
  const auto found = std::ranges::find_if(keys, [&](const Element& key) { return matchOf(key, change).has_value(); });
  return found != keys.end() ? *found : Element();
}

// A key already in the working list is changed there; otherwise a copy of the old key is added, or
// a new one when there was none. Members that the change does not mention keep their old values.
void setKey(Keys& keys, const Keys& old_keys, const Element& change) {
  auto key = findFunctionKeyEntry(keys, change);
  if (!key) {
    key = keys.emplace_back(firstPresent(findFunctionKeyEntry(old_keys, change).cloneElement(), newJsonObject("key")));
  }
  for (const auto& member : change.children()) {
    const auto name = member.getName();
    const bool numeric = name == "id" || name == "numKey";
    key.replaceChild(numeric ? newJsonInteger(name, member.textView()) : newJsonString(name, member.textView()));
  }
}

// Removes every key that matches. With keys 1, 2 and 3, deleting keyNum 2 leaves 1 and 3; a change
// that matches nothing has no effect.
void deleteKeys(const Association& assoc, Keys& keys, const Element& change) {
  std::erase_if(keys, [&](const Element& key) {
    const auto match = matchOf(key, change);
    if (match) assoc.info("modifyFunctionKey: delete ", match);
    return match.has_value();
  });
}

int modifyFunctionKey2(Association& assoc, Transaction& transaction, const Element& response) {
  const auto& changes = transaction.parameters;
  const auto old_keys = takeRecords(response);
  Keys keys;
  // With an insert, replace or delete, the present keys are the starting point. With functionKey
  // elements alone the list starts empty, so the keys they do not name are missing from what is
  // sent.
  if (changes.hasAnyChild(kUpdates) || changes.hasAnyChild(kDeletions)) {
    for (const auto& key : old_keys) keys.push_back(key.cloneElement());
  }

  // Order matters: a key that is inserted and then deleted is gone, while one deleted and then
  // inserted takes up its old members again.
  for (const auto& change : changes.children()) {
    const auto kind = change.getName();
    if (std::ranges::count(kDeletions, kind) > 0) {
      deleteKeys(assoc, keys, change);
    } else if (kind == "functionKey" || std::ranges::count(kUpdates, kind) > 0) {
      // Leaving here sends nothing, so one unusable change discards those before it too.
      if (!change.hasAnyChild({"id", "keyNum"})) return result(assoc, transaction, kMandatoryParameterMissing);
      setKey(keys, old_keys, change);
    }
  }
  const auto request =
      rest_request(assoc, Method::Put, functionKeysRestPath().fixed("apply"), withItems(newJsonArray("data"), keys));
  return send(assoc, transaction, request, unlessRefused<queryFunctionKeysResponse>);
}

}  // namespace

int queryFunctionKeys(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, functionKeysRestPath(), queryFunctionKeysResponse);
}

int modifyFunctionKeys(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Stored before the fetch, since modifyFunctionKey2 reads the changes from the transaction.
  transaction.parameters = parameters;
  return fetch(assoc, transaction, functionKeysRestPath(), unlessRefused<modifyFunctionKey2>);
}

}  // namespace pal::velmor_ostrel
