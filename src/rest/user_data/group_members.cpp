/*
 * Works out the new membership of a contact group by replaying a client's changes over a working
 * list. `changedMembers` starts that list, empty or with trimmed copies of the old entries, hands
 * each change to the helper for its kind, and wraps the outcome as the "entries" array. A member
 * built from an existing entry keeps that entry's id, while a new one starts with the contact's id
 * alone.
 */
#include "rest/user_data/group_members.hpp"

#include "main/rest_core/operation.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

using Members = std::vector<Element>;

// The contact's entry with that number type, or else its first.
Element findContactGroupEntry(std::span<const Element> entries, std::string_view contact_id, std::string_view type) {
  // With entries of contact 7 for HOME and WORK, asking for WORK gives the second, and asking for
  // MOBILE gives the first.
  Element first;
  for (const auto& entry : entries) {
    if (entry.getChildText("abId") != contact_id) continue;
    if (entry.getChildText("favNum") == type) return entry;
    if (!first) first = entry;
  }
  return first;
}

Element keptMember(const Element& entry) {
  auto member = newJsonObject("entry");
  member.appendCopies(entry, {"id", "abId", "favNum"});
  return member;
}

Element newMember(std::string_view contact_id) { return newJsonObject("entry", {newJsonInteger("abId", contact_id)}); }

void listContact(Members& members, std::span<const Element> old_entries, std::string_view contact_id,
                 std::string_view type) {
  // The search is in the old entries and not in `members`, so a listed contact keeps its old id
  // even when the list began empty.
  const auto old = findContactGroupEntry(old_entries, contact_id, type);
  members.push_back(old ? keptMember(old) : newMember(contact_id));
  members.back().replaceText("favNum", type);
}

void insertContact(const Association& assoc, Members& members, std::string_view contact_id, std::string_view type) {
  auto member = findContactGroupEntry(members, contact_id, type);
  if (!member) member = members.emplace_back(newMember(contact_id));
  // A member made just above has no number type yet, so the warning concerns contacts that were
  // there before. One present as HOME and inserted as WORK stays a single member and becomes WORK.
  if (member.getChildText("favNum") == type) assoc.warn("modifyContactGroup: ", contact_id, ' ', type, " exists.");
  member.replaceText("favNum", type);
}

void deleteContact(const Association& assoc, Members& members, const Element& change) {
  const auto contact_id = change.getChildText("contactId");
  const auto entry_id = change.getChildText("contactGroupEntryId");
  // Either id is enough for a match, so one change can remove several members of the same contact.
  std::erase_if(members, [&](const Element& member) {
    const bool by_contact = sameText(member.getChildText("abId"), contact_id);
    if (!by_contact && !sameText(memberText(member, "id"), entry_id)) return false;
    assoc.info("modifyContactGroup: delete ", by_contact ? contact_id : entry_id);
    return true;
  });
}

}  // namespace

Element changedMembers(const Association& assoc, std::span<const Element> old_entries, const Element& changes) {
  Members members;
  // With `contact` changes alone the list starts empty, so an old member that they don't name
  // drops out of the group.
  if (changes.hasAnyChild({"insert", "delete"})) {
    for (const auto& entry : old_entries) {
      if (memberText(entry, "abId")) members.push_back(keptMember(entry));
    }
  }

  for (const auto& change : changes.children()) {
    const auto kind = change.getName();
    if (kind == "delete") deleteContact(assoc, members, change);
    // A `delete` is finished by now and needs no number type, so it never reaches the check below.
    // Children of other names are passed over.
    if (kind != "contact" && kind != "insert") continue;

    const auto contact_id = change.getChildText("contactId");
    const auto type = change.getChildText("favoriteNumberType");
    if (!contact_id || !type) return {};
    if (kind == "contact") {
      listContact(members, old_entries, *contact_id, toUpper(*type));
    } else {
      insertContact(assoc, members, *contact_id, toUpper(*type));
    }
  }
  return withItems(newJsonArray("entries"), members);
}

}  // namespace pal::velmor_ostrel
