/*
 * Searches or lists the contacts of the cloud source and answers them in the shape of address-book
 * entries. The parameters are first turned into a search body; when they hold nothing to search
 * by, a plain listing is requested instead. Both kinds of response go through the same handler,
 * which looks for contacts in a nested tree and renames their members.
 */
#include "rest/user_data/cloud_contacts.hpp"

#include <algorithm>

#include "main/rest_core/credentials.hpp"
#include "main/rest_core/operation.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

// Bounds the recursion: contacts are found in the top list and up to five levels beneath it.
constexpr int kScanLevels = 5;

constexpr auto kSearchKeys = std::to_array<std::string_view>(
    {"firstName", "lastName", "email", "anyName", "businessPhone", "mobilePhone", "homePhone", "anyString"});

// Like an ordinary REST request, but directed to the open interface and carrying the session
// cookie when there is one.
Element openapi_rest_request(const Association& assoc, Method method, const Path& path, const Element& body = {}) {
  auto request = rest_request(assoc, method, path, body);
  useInterface(assoc, request, "/openapi/v1");
  if (const auto session = getHttpCookieValue(assoc, "JSESSIONID")) {
    appendHeader(request, concat("Cookie: JSESSIONID=", session));
  }
  return request;
}

// Collects the types named anywhere in the text, whatever separates them: "MS365_AB,MS365_C1"
// gives MS365_AB and MS365_C1. A type ends at the first character that is not a capital or a
// digit. Plain "MS365" names no type and gives NONE. Each round moves past a prefix, so the loop
// ends.
Element contactTypes(std::string_view book_type) {
  const auto prefix = concat(kCloudContactSource, '_');
  auto types = newJsonArray("contactTypes");
  while (const auto rest = after(book_type, prefix)) {
    const auto type = leadingRun(*rest, [](char c) { return isUpper(c) || isDigit(c); });
    if (!type.empty()) types.appendText("type", concat(prefix, type));
    book_type = rest->substr(type.size());
  }
  if (!types.hasChildren()) types.appendText("type", "NONE");
  return types;
}

// The texts of the children with one of these names. Absent when there is none.
Element textList(std::string_view list_name, const Element& source, std::initializer_list<std::string_view> names) {
  const auto list = newJsonArray(list_name);
  for (const auto& child : source.children()) {
    if (std::ranges::count(names, child.getName()) > 0) list.appendText("value", child.textView());
  }
  return list.hasChildren() ? list : Element();
}

// Absent when the parameters hold nothing to search by.
Element searchBody(const Element& parameters) {
  // The ids may be wrapped in contactIds or ids, or stand directly among the parameters.
  const auto id_source = firstPresent(parameters.getChild("contactIds"), parameters.getChild("ids"), parameters);
  const auto ids = textList("contactIds", id_source, {"id", "contactId"});
  const auto phones = textList("anyPhones", firstPresent(parameters.getChild("anyPhones"), parameters), {"anyPhone"});
  // A bookType alone is no search criterion, so such a request ends up as a listing.
  if (!ids && !phones && !parameters.hasAnyChild(kSearchKeys)) return {};

  auto body = newJsonObject("data", {newJsonArray("contactSources", {newJsonString("source", kCloudContactSource)}),
                                     contactTypes(parameters.getChild("bookType").textView()), ids, phones});
  for (const auto key : kSearchKeys) body.appendText(key, parameters.getChildText(key));
  return body;
}

Path searchPath(const Element& parameters) {
  Path path("contacts/search");
  if (startsWithAnyOf(parameters.getChildText("filterMode"), "SsTt1")) path.query("filterMode", "true");
  const auto limit = parameters.getChildText("limit");
  // A limit of 50 is passed on, while "0", "050" and "ten" are dropped and the search runs without
  // a limit.
  if (isDigits(limit) && !startsWith(limit, "0")) path.query("limit", limit);
  return path;
}

// Changes the contact in place. The lower-case firstname and lastname fill in when the spelling
// that clients expect is missing, and do not override it.
Element asEntry(const Element& contact) {
  contact.replaceChild(newJsonString("bookType", contact.getChild("type").textView()));
  if (const auto id = memberText(contact, "id")) contact.replaceChild(newJsonString("contactId", *id));
  if (!contact.hasChild("firstName")) contact.appendChild(contact.getChild("firstname").cloneElement("firstName"));
  if (!contact.hasChild("lastName")) contact.appendChild(contact.getChild("lastname").cloneElement("lastName"));
  return renamed(contact, "entry");
}

void scanMS365ResponseRecursive(const Element& entries, const Element& tree, int levels) {
  for (const auto& child : takeItems(tree)) {
    // A child with both members is a contact and is not searched further; any other child is taken
    // as a container and entered.
    if (child.hasChild("source") && child.hasChild("type")) {
      entries.appendChild(asEntry(child));
    } else if (levels > 0) {
      scanMS365ResponseRecursive(entries, child, levels - 1);
    }
  }
}

int addressBookMS365Response(Association& assoc, Transaction& transaction, const Element& response) {
  auto entries = newAnswer();
  scanMS365ResponseRecursive(entries, response.getChild("result", "contacts"), kScanLevels);
  return answerList(assoc, transaction, response, std::move(entries));
}

}  // namespace

int getAddressBookEntriesMS365(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto search = searchBody(parameters);
  const auto request = search ? openapi_rest_request(assoc, Method::Post, searchPath(parameters), search)
                              : openapi_rest_request(assoc, Method::Get, Path("contacts"));
  allowChunks(request, parameters);
  return send(assoc, transaction, request, addressBookMS365Response);
}

}  // namespace pal::velmor_ostrel
