#include "main/core/attach_answer.hpp"

#include "main/core/selection.hpp"
#include "main/dialling/canonical.hpp"

namespace pal {
namespace {

constexpr auto kUserChildrenAfterSipUri = std::to_array<std::string_view>(
    {"mobileNumber", "mobileNumber2", "email", "domainId", "gatewayId", "countryCode", "areaCode", "businessPhone",
     "headNumber", "postfixExtDigits", "hash", "fax1", "fax2"});

void fillHandoverNumber(Association& assoc) {
  const auto domain = assoc.getChild("domain");
  if (!domain || domain.hasChild("handoverNumber")) return;
  if (const auto main_number = assoc.getChild("provisioning", "MainNumber").textView(); !main_number.empty()) {
    domain.appendText("handoverNumber", withPlus(main_number));
  } else if (const auto phone = assoc.getChildText("user", "businessPhone"); nonEmpty(phone)) {
    domain.appendText("handoverNumber", phone);
  }
}

}  // namespace

Text formedSipUri(const Association& assoc) {
  const auto domain =
      firstPresent(assoc.getChildText("provisioning", "domainName"), assoc.getChildText("domain", "domainName"),
                   assoc.getChildText("identification", "domain"));
  if (!domain) return std::nullopt;
  if (const auto main_number = assoc.getChildText("provisioning", "MainNumber"); nonEmpty(main_number)) {
    return concat(main_number, '@', domain);
  }
  const auto username = assoc.getChildText("identification", "username");
  if (!username || assoc.hasChild("user", "sipUri")) return std::nullopt;
  return concat(username, '@', domain);
}

Element attachAnswerUser(const Association& assoc) {
  const auto section = assoc.getChild("user");
  if (!section) return {};
  auto user = newElement("user");
  user.appendChild(section.getChild("mobilePhone").cloneElement("mobileNumber"));
  user.appendChild(section.getChild("mobilePhone2").cloneElement("mobileNumber2"));
  user.appendCopies(section, {"id", "firstName", "lastName"});
  user.appendText("sipUri", firstPresent(formedSipUri(assoc), section.getChildText("sipUri")));
  user.appendCopies(section, kUserChildrenAfterSipUri);
  return user;
}

void appendAttachSections(Association& assoc, Transaction& transaction, const Element& answer) {
  fillHandoverNumber(assoc);
  answer.appendCopies(assoc, {"domain", "serverInfo", "provisioning", "versions", "availableStacks"});
  const auto features = newElement("availableStackFeatures");
  if (listFeatures(assoc, transaction, features) > 0) answer.appendChild(features);
}

}  // namespace pal
