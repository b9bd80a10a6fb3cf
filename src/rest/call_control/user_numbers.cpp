#include "rest/call_control/user_numbers.hpp"

#include <algorithm>
#include <map>

#include "main/dialling/canonical.hpp"
#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

struct NumberKind {
  std::string_view name;        // In the answer, and in any letter case in the server's record.
  std::string_view told_by;     // The member that holds the name.
  std::string_view number_key;  // The member that holds the number.
  bool is_public;
};

// The first that fits a record counts.
constexpr auto kNumberKinds = std::to_array<NumberKind>({
    {"fax", "serviceType", "e164", true},
    {"fixed_network", "type", "e164", true},
    {"internal", "type", "internal", false},
});

int queryUserPhoneNumbersResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto answer = newAnswer();
  std::map<std::string_view, int> counts;
  for (const auto& record : response.getChild("result").children()) {
    const auto kind = std::ranges::find_if(kNumberKinds, [&](const NumberKind& candidate) {
      return equalsIgnoreCase(record.getChildText(candidate.told_by), candidate.name);
    });
    if (kind == kNumberKinds.end()) continue;
    const auto number = record.getChildText(kind->number_key).value_or("");
    if (number.size() <= 1) continue;
    answer.appendText(concat(kind->name, ++counts[kind->name]), kind->is_public ? withPlus(number) : number);
  }
  return result(assoc, transaction, 0, answer);
}

bool isOfferedToUser(const Element& record) {
  return record.getChildText("type") == "DOMAIN" && record.getChildText("visibleByUser").value_or("false") != "false";
}

Element announcementEntry(const Element& record) {
  auto entry = newElement("announcements");
  entry.appendCopies(record, {"id", "waveFileName", "description", "visibleByUser"});
  entry.appendChild(record.getChild("type").cloneElement("announcementType"));
  entry.appendChild(record.getChild("deletableByEntAdmin").cloneElement("deletableByCustomerAdmin"));
  entry.appendChild(record.getChild("domainId").cloneElement("parentId"));
  return entry;
}

int getAnnouncementsRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!succeeded(response)) return result(assoc, transaction, resultCodeOf(response));
  const auto answer = newAnswer();
  for (const auto& record : response.getChild("result").children("result_element")) {
    if (isOfferedToUser(record)) answer.appendChild(announcementEntry(record));
  }
  return result(assoc, transaction, kSuccess, answer);
}

}  // namespace

int queryUserPhoneNumbers(Association& assoc, Transaction& transaction, const Element&) {
  const auto id = assoc.getChildText("user", "id");
  assoc.debug("queryUserPhoneNumbers: user ", id);
  return fetch(assoc, transaction, Path("user").segment(id).fixed("phoneNum"), queryUserPhoneNumbersResponse);
}

int getAnnouncementsRest(Association& assoc, Transaction& transaction, const Element&) {
  const auto path = Path("domain").segment(assoc.getChildText("user", "domainId")).fixed("ann");
  return fetch(assoc, transaction, path, getAnnouncementsRestResponse);
}

}  // namespace pal::velmor_ostrel
