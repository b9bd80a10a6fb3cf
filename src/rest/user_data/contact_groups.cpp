/*
 * Lists, changes, renames and deletes contact groups. The parameters choose whose groups are
 * meant, and the same choice serves for reading and for creating. Changing, renaming, and deleting
 * by name take two steps: the groups are read, then a handler finds the wanted one and sends the
 * write. readGroups keeps the parameters in the transaction for these handlers.
 */
#include "rest/user_data/contact_groups.hpp"

#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/lists.hpp"
#include "rest/user_data/group_members.hpp"

namespace pal::velmor_ostrel {
namespace {

Path groupPath(TextView id) { return Path("contactGroup").segment(id); }

// The most specific parameter wins: a group id, then a call centre, then a queue, and the user's
// own groups when none of them is given.
Path contactGroupsRestPath(const Element& parameters) {
  if (const auto id = idParameter(parameters, {"contactGroupId"})) return groupPath(id);
  if (const auto id = idParameter(parameters, {"callCenterId"})) {
    return Path("callCenter").segment(id).fixed("contactGroup");
  }
  if (const auto id = idParameter(parameters, {"queueId", "acdQueueId"})) {
    return Path("acdQueue").segment(id).fixed("contactGroup");
  }
  return Path("user/contactGroup");
}

int readGroups(Association& assoc, Transaction& transaction, const Element& parameters, Handler on_response) {
  // Must precede the fetch, because the handlers search and build their requests from these
  // parameters.
  transaction.parameters = parameters;
  return fetch(assoc, transaction, contactGroupsRestPath(parameters).query("deep", "true"), on_response);
}

// Common end of the writes. The check stops a request whose path lacks an id, for instance when
// the group found has none.
int writeGroup(Association& assoc, Transaction& transaction, Method method, const Path& path, const Element& body,
               Handler on_response) {
  if (!path.complete()) return result(assoc, transaction, kMandatoryParameterMissing);
  return send(assoc, transaction, rest_request(assoc, method, path, body), on_response);
}

void appendModifiedOn(const Element& target, const Element& record) {
  target.appendChild(record.getChild("modifiedOn"));
  replaceModifiedMillis(target, "modifiedOn");
}

// The two ids differ: contactId is the entry in the address book, contactGroupEntryId the
// membership in this group.
Element listedContact(const Element& entry) {
  auto contact = newElement("contact", {entry.getChild("abId").cloneElement("contactId"),
                                        entry.getChild("id").cloneElement("contactGroupEntryId")});
  appendModifiedOn(contact, entry);
  contact.appendChild(entry.getChild("favNum").cloneElement("favoriteNumberType"));
  return contact;
}

Element listedGroup(const Element& record, const Element& parameters) {
  auto group =
      newElement("contactGroup", {record.getChild("id").cloneElement("contactGroupId"),
                                  record.getChild("name").cloneElement("contactGroupName"), record.getChild("userId")});
  appendModifiedOn(group, record);
  // The group names its owner by the parameter that the client sent, as the record itself is not
  // consulted for it.
  const auto* const owner = idParameter(parameters, {"callCenterId"}) ? "callCenterId" : "queueId";
  group.appendText(owner, idParameter(parameters, {owner}));
  for (const auto& entry : record.getChild("entries").children()) {
    // Entries without an id are left out of the list.
    if (memberText(entry, "id")) group.appendChild(listedContact(entry));
  }
  return group;
}

// Also takes the response to the writes of modifyContactGroup2, so a changed group comes back in
// the same form as a queried one.
int queryContactGroupsResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = newAnswer();
  for (const auto& record : takeRecords(response)) answer.appendChild(listedGroup(record, transaction.parameters));
  return result(assoc, transaction, 0, answer);
}

// An id, when given, decides alone and the name is ignored. By name, the first group that matches
// is taken.
Element findContactGroupInResponse(const Association& assoc, const Element& response, const Element& parameters) {
  const auto id = idParameter(parameters, {"contactGroupId"});
  const auto* const key = id ? "id" : "name";
  const auto wanted = id ? *id : parameters.getChildText("contactGroupName").value_or("");
  for (const auto& group : takeRecords(response)) {
    if (memberText(group, key) != wanted) continue;
    assoc.info("findContactGroupInResponse: found ", key, ' ', wanted);
    return group;
  }
  return {};
}

int modifyContactGroup2(Association& assoc, Transaction& transaction, const Element& response) {
  const auto& parameters = transaction.parameters;
  const auto group = findContactGroupInResponse(assoc, response, parameters);
  // Worked out before it is known whether the group exists; for a new group there are no old
  // members to start from. An absent list means that the parameters were not sufficient, and
  // nothing is written.
  const auto members = changedMembers(assoc, takeItems(group.getChild("entries")), parameters);
  if (!members) return result(assoc, transaction, kMandatoryParameterMissing);

  constexpr auto kAnswer = unlessRefused<queryContactGroupsResponse>;
  // An existing group receives just its member list; its name is not sent.
  if (group) {
    const auto path = groupPath(group.getChildText("id")).fixed("entry/apply");
    return writeGroup(assoc, transaction, Method::Put, path, members, kAnswer);
  }
  const auto body = newJsonObject("data", {newJsonString("name", parameters.getChild("contactGroupName").textView())});
  // A new group can be created empty: members are attached when the parameters hold some to add.
  if (parameters.hasAnyChild({"contact", "insert"})) body.appendChild(members);
  // The path is the one the groups were read from, so a group named together with a callCenterId
  // is created in that call centre.
  return writeGroup(assoc, transaction, Method::Post, contactGroupsRestPath(parameters), body, kAnswer);
}

// The record that was read is sent back with the new name, so its other members are kept.
int renameContactGroup2(Association& assoc, Transaction& transaction, const Element& response) {
  const auto group = findContactGroupInResponse(assoc, response, transaction.parameters);
  if (!group) return result(assoc, transaction, "ENOENT: No such contact group");
  group.replaceText("name", transaction.parameters.getChildText("newGroupName"));
  return writeGroup(assoc, transaction, Method::Put, groupPath(group.getChildText("id")), group, answerChange);
}

int deleteGroupById(Association& assoc, Transaction& transaction, TextView id) {
  return writeGroup(assoc, transaction, Method::Delete, groupPath(id), {}, answerChange);
}

int deleteContactGroup2(Association& assoc, Transaction& transaction, const Element& response) {
  const auto group = findContactGroupInResponse(assoc, response, transaction.parameters);
  // A group that does not exist counts as deleted, so repeating the request succeeds. Renaming, in
  // contrast, reports an error.
  return group ? deleteGroupById(assoc, transaction, group.getChildText("id")) : result(assoc, transaction, 0);
}

}  // namespace

int queryContactGroups(Association& assoc, Transaction& transaction, const Element& parameters) {
  return readGroups(assoc, transaction, parameters, queryContactGroupsResponse);
}

int modifyContactGroup(Association& assoc, Transaction& transaction, const Element& parameters) {
  return readGroups(assoc, transaction, parameters, unlessRefused<modifyContactGroup2>);
}

int renameContactGroup(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Checked before the read, so that no request is spent on a rename that cannot be finished.
  if (!parameters.hasChild("newGroupName")) return result(assoc, transaction, kMandatoryParameterMissing);
  return readGroups(assoc, transaction, parameters, unlessRefused<renameContactGroup2>);
}

int deleteContactGroup(Association& assoc, Transaction& transaction, const Element& parameters) {
  // With the id at hand there is nothing to look up, and one request is enough.
  if (const auto id = idParameter(parameters, {"contactGroupId"})) return deleteGroupById(assoc, transaction, id);
  return readGroups(assoc, transaction, parameters, unlessRefused<deleteContactGroup2>);
}

}  // namespace pal::velmor_ostrel
