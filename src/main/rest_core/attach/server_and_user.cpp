#include "main/rest_core/attach/server_and_user.hpp"

#include "main/core/attach.hpp"
#include "main/dialling/canonical.hpp"
#include "main/rest_core/attach/answer.hpp"
#include "main/rest_core/attach/sequence.hpp"
#include "main/rest_core/http_error.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/rest_urls.hpp"
#include "main/rest_core/server_version.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kServerFacts =
    std::to_array<std::string_view>({"buildCustomer", "buildDate", "buildNumber", "buildVersion", "type",
                                     "bulkLimitAddAddressBookEntry", "bulkLimitAddUser", "bulkLimitCommon"});

int queryServerInfoResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto facts = payloadOf(response);
  const auto version = memberText(facts, "buildVersion");
  if (!version) return result(assoc, transaction, "ENOENT: No server info");

  const auto section = newElement("serverInfo");
  section.appendCopies(facts, kServerFacts);
  if (checkaddressbookFilter(assoc, *version)) section.appendText("hasModifiedOnFilter", "true");
  section.appendText("hasNightMode", "true");
  assoc.storeSection(section);
  applyPre76UserAgent(assoc);
  return onPartialAttachResult(assoc, transaction, section);
}

Element userSection(const Element& record) {
  auto user = record.cloneElement("user");
  for (const auto* key : {"mobilePhone", "mobilePhone2"}) {
    const auto number = user.getChild(key).textView();
    if (number.size() > 1) user.replaceText(key, withPlus(without(number, "/")));
  }
  // The copy of the password goes under a name that does not tell what it is.
  user.replaceChild(user.getChild("loginPassword").cloneElement("hash")).markSecret();
  if (!memberText(user, "email")) user.replaceChild(user.getChild("userData", "email"));
  return user;
}

int queryUserPropertiesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto record = payloadOf(response);
  if (!record) return HttpErrorResponse(assoc, transaction, newHttpError(failureOf(response)));
  return onPartialAttachResult(assoc, transaction, assoc.storeSection(userSection(record)));
}

}  // namespace

int queryServerInfo(Association& assoc, Transaction& transaction) {
  normalizeRestURLs(assoc);
  return requestResource(assoc, transaction, Path("system/server"), queryServerInfoResponse);
}

int queryUserProperties(Association& assoc, Transaction& transaction) {
  if (!rest_path_userid(assoc)) {
    const auto identification = assoc.getChild("identification");
    const auto provname = derivedProvname(identification);
    if (!provname) {
      HttpErrorResponse(assoc, transaction, newHttpError(kMandatoryFieldEmpty));
      return kNoCredentials;  // Like that failure, this one has been through the error path already.
    }
    identification.appendText("provname", provname);
  }
  auto path = userPath(assoc).query("deep", "true");
  if (ostrel_version(assoc).major >= 7) path.query("rel70Compatible", "true");
  return requestResource(assoc, transaction, path, queryUserPropertiesResponse);
}

}  // namespace pal::velmor_ostrel
