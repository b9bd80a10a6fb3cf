/*
 * Reads, adds, changes and deletes address-book entries through the REST interface, and turns the
 * responses into answers for the client. An entry point checks its parameters, builds a path and
 * sends a request together with the handler that will take the response. Reads may go to the book
 * of a user, a call centre or the user behind an ACD queue, while writes go to the user's own
 * book. A change takes two requests: the entry is read, the new attributes are laid over it, and
 * the merged entry is put back. The parameters therefore wait in the transaction between the two.
 */
#include "rest/user_data/address_book.hpp"

#include <charconv>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "main/rest_core/server_version.hpp"
#include "rest/call_centre/queue_store.hpp"
#include "rest/lists.hpp"
#include "rest/user_data/cloud_contacts.hpp"

namespace pal::velmor_ostrel {
namespace {

// What a client may write, in the order of a request body.
constexpr auto kAttributes = std::to_array<std::string_view>(
    {"bookType",    "firstName",    "lastName",      "jobTitle",       "company",     "department",
     "office",      "address",      "city",          "country",        "zipCode",     "email",
     "email2",      "email3",       "businessPhone", "businessPhone2", "homePhone",   "homePhone2",
     "mobilePhone", "mobilePhone2", "fax",           "homeFax",        "businessFax", "pictureUrl",
     "extension",   "ipPhone",      "pictureType",   "pictureData",    "note"});

// One bit of the user's filter number and the book name reported when it is set.
struct BookKind {
  unsigned filter_bit;
  std::string_view name;
};

// The bits are tested separately, so a filter of 5 (1 + 4) reports PRIVATE and CORPORATE but not
// ENTERPRISE.
constexpr auto kBookKinds = std::to_array<BookKind>({{1, "PRIVATE"}, {2, "ENTERPRISE"}, {4, "CORPORATE"}});

// The user's site decides which extensions are dialled with their site's prefix.
struct OwnSite {
  std::string id;
  bool useOwnPrefix;
};

// When the association holds no useOwnPrefix text, the default "false" applies, and extensions of
// the user's own site stay without a prefix.
OwnSite ownSite(const Association& assoc) {
  return {.id = assoc.getChildText("domain", "id").value_or(""),
          .useOwnPrefix = !containsFalse(assoc.getChildText("domain", "useOwnPrefix").value_or("false"))};
}

// Changes the entry in place: extension 123 with site prefix 45 becomes 45123. That happens when
// the entry belongs to another site, or for any site when the user's own asks for its prefix. An
// entry that lacks an extension or a prefix stays as it is. Running this twice on one entry would
// add the prefix twice.
void prefixExtension(const OwnSite& own, const Element& entry) {
  const auto extension = entry.getChild("extension").textView();
  const auto prefix = entry.getChild("sitePrefix").textView();
  if (extension.empty() || prefix.empty()) return;
  if (own.useOwnPrefix || memberText(entry, "siteId") != own.id) {
    entry.replaceText("extension", concat(prefix, extension));
  }
}

Element listedEntry(const OwnSite& own, const Element& entry) {
  prefixExtension(own, entry);
  replace_millis_by_utc(entry, "modifiedOn");
  // Clients thus get no userId with a private entry; entries of other book types keep theirs.
  if (entry.getChild("bookType").textView() == "PRIVATE") entry.removeChild("userId");
  return renamed(entry, "entry");
}

int getAddressBookEntriesRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto own = ownSite(assoc);
  auto entries = newAnswer();
  for (const auto& entry : takeItems(response.getChild("result"))) entries.appendChild(listedEntry(own, entry));
  return answerList(assoc, transaction, response, std::move(entries));
}

// Counterpart of getAddressBookEntriesRestResponse for a request by id, where the response holds
// one record instead of a list. An absent record is passed on as it is, without being dressed up
// as an entry.
int singleEntryResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto entry = takeRecord(response);
  return answerList(assoc, transaction, response, newAnswer({entry ? listedEntry(ownSite(assoc), entry) : entry}));
}

// With `id`, the one entry; else the whole book.
Path readPath(const Association& assoc, TextView owner, TextView id, const Element& parameters) {
  // The id is settled first, so callCenterId and lastModified have no effect on the read of a
  // single entry.
  auto path = Path("user").segment(owner).fixed("ab");
  if (id) return path.segment(id);

  const auto call_centre = idParameter(parameters, {"callCenterId"});
  // Replaces the whole path, including the owner, so a call centre's book can be read even when no
  // owner is known.
  if (call_centre && hasCallCenter(assoc)) path = Path("callCenter").segment(call_centre).fixed("ab");
  path.query("since", parameters.getChildText("lastModified"));
  if (idParameter(parameters, {"acdQueueId"})) path.query("private", "true");
  return path;
}

// The request that reads the book which the parameters choose. When there is none, the result has been given.
Element getAddressBookEntriesRest(Association& assoc, Transaction& transaction, TextView id,
                                  const Element& parameters) {
  // The userId parameter goes before the user of the association, and a queue id overrides both,
  // since its book is read through the userId stored with the queue.
  auto owner = firstPresent(idParameter(parameters, {"userId"}), rest_path_userid(assoc));
  if (const auto queue_id = idParameter(parameters, {"acdQueueId"})) {
    owner = getAcdQueue(assoc, queue_id).getChildText("userId");
    if (!nonEmpty(owner)) {
      result(assoc, transaction, "ENOENT: No such acd queue");
      return {};
    }
  }
  const auto path = readPath(assoc, owner, id, parameters);
  // Callers take an absent request as a sign that the client already has its result, so each way
  // out without a request must give one.
  if (path.complete()) return rest_request(assoc, Method::Get, path);
  result(assoc, transaction, kMandatoryFieldEmpty);
  return {};
}

// The path may lack its user, so entry points test complete() before they send anything to it.
Path ownBookPath(const Association& assoc) { return userPath(assoc).fixed("ab"); }

// Copies the attributes that the source holds and leaves the target's other members alone, which
// is what lets a partial change be merged into an entry just read. Names outside the list are
// ignored. Zip code "12345" is written as a number, "01234" and "AB1" as strings.
void applyABEntryAttributes(const Association& assoc, const Element& target, const Element& source) {
  for (const auto name : kAttributes) {
    const auto text = source.getChildText(name);
    if (!text) continue;
    // As a number, a zip code would lose a leading zero.
    const bool numeric = name == "zipCode" && isDigits(text) && !text->starts_with('0');
    // Replacing avoids a second member of the same name in a merged entry, and also has to add the
    // member, as addAddressBookEntry starts from an empty object.
    target.replaceChild(numeric ? newJsonNumber(name, *text) : newJsonString(name, *text));
    assoc.debug("applyABEntryAttributes: ", name, numeric ? " as a number" : " as a string");
  }
}

// Second step of modifyAddressBookEntry: merges the stored changes into the entry that was read
// and sends it back whole. A partial response is good enough as long as it contains the record.
int modifyaddressbookdata(Association& assoc, Transaction& transaction, const Element& response) {
  const auto entry = takeRecord(response);
  if (!entry || !(succeeded(response) || isPartial(response))) return result(assoc, transaction, failureOf(response));

  const auto changes = transaction.parameters.getChild("entry");
  applyABEntryAttributes(assoc, entry, changes);
  // The user and the id were checked before the read, so the path is not tested again here.
  const auto path = ownBookPath(assoc).segment(changes.getChildText("id"));
  return send(assoc, transaction, rest_request(assoc, Method::Put, path, entry), answerChange);
}

// Two digits for each byte are enough for the largest number, so the conversion cannot run out of
// room. The end that to_chars returns bounds the text, which needs no terminator: 255 gives "FF".
std::string hexadecimal(std::uint64_t number) {
  std::array<char, 2 * sizeof number> digits{};
  return toUpper({digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), number, 16).ptr});
}

bool IsBitSet(const Association& assoc, std::uint64_t filter, unsigned bit) {
  const bool set = (filter & bit) != 0;
  assoc.info("AddressBookFilter is ", hexadecimal(filter), " bit ", bit, ' ', booleanText(set));
  return set;
}

// A filter that is missing or not a number adds no names, and the answer is still a success.
void parseContactFilter(const Association& assoc, const Element& answer, std::string_view text) {
  const auto filter = parseNumber(trim(text));
  if (!filter) return;
  for (const auto& [bit, name] : kBookKinds) {
    if (IsBitSet(assoc, static_cast<std::uint64_t>(*filter), bit)) answer.appendText("addressBook", name);
  }
}

int preferencesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!succeeded(response)) return result(assoc, transaction, failureOf(response));
  // A null filter is treated like a missing one. The answer carries the raw filter as
  // userPreference beside the names derived from it.
  const auto filter = unlessNull(response.getChild("result", "addressBookFilter"));
  const auto answer = newAnswer({filter.cloneElement("userPreference")});
  parseContactFilter(assoc, answer, filter.textView());
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int getAddressBookEntries(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (contains(parameters.getChildText("bookType"), kCloudContactSource)) {
    return getAddressBookEntriesMS365(assoc, transaction, parameters);
  }
  const auto id = idParameter(parameters, {"id"});
  const auto request = getAddressBookEntriesRest(assoc, transaction, id, parameters);
  // The result has already been given, so a second one must not follow.
  if (!request) return 0;
  allowChunks(request, parameters);
  return send(assoc, transaction, request, id ? singleEntryResponse : getAddressBookEntriesRestResponse);
}

int addAddressBookEntry(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto attributes = parameters.getChild("entry");
  if (!attributes) return result(assoc, transaction, kMandatoryFieldMissing);
  const auto path = ownBookPath(assoc);
  if (!path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);

  const auto entry = newJsonObject("data");
  applyABEntryAttributes(assoc, entry, attributes);
  return send(assoc, transaction, rest_request(assoc, Method::Post, path, entry), answerChange);
}

int modifyAddressBookEntry(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = idParameter(parameters.getChild("entry"), {"id"});
  if (!id) return result(assoc, transaction, kMandatoryFieldMissing);
  if (!ownBookPath(assoc).complete()) return result(assoc, transaction, kMandatoryFieldEmpty);

  // Must be stored before the request is sent, because modifyaddressbookdata takes the changes
  // from the transaction.
  transaction.parameters = parameters;
  const auto request = getAddressBookEntriesRest(assoc, transaction, id, parameters);
  return request ? send(assoc, transaction, request, modifyaddressbookdata) : 0;
}

int deleteAddressBookEntry(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = idParameter(parameters, {"id"});
  if (!id) return result(assoc, transaction, kMandatoryFieldMissing);
  const auto path = ownBookPath(assoc).segment(id);
  if (!path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);
  return send(assoc, transaction, rest_request(assoc, Method::Delete, path), answerChange);
}

int getAvailableAddressBookNames(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, userPath(assoc).fixed("pref"), preferencesResponse);
}

}  // namespace pal::velmor_ostrel
