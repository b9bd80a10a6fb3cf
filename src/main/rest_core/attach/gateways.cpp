#include "main/rest_core/attach/gateways.hpp"

#include <algorithm>

#include "main/dialling/canonical.hpp"
#include "main/dialling/uri.hpp"
#include "main/rest_core/attach/sequence.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"

namespace pal::velmor_ostrel {
namespace {

struct GatewayQueries {
  bool asked_mobile_office = false;
};

struct Gateway {
  Text headNumber;
  Text countryCode;
  Text areaCode;
  Text postfixExtDigits;  // How many of an extension's first digits the head number holds already.
};

// The server has several ways to say that there is none.
bool is_valid_id(const Association& assoc, TextView id) {
  if (!id) {
    assoc.warn("is_valid_id(): nil");
    return false;
  }
  if (id->empty() || id == "0" || id == "-1" || id == "null" || id == "NULL") {
    assoc.warn("is_valid_id(", id, "): ", id->empty() ? "len < 1" : "NULL");
    return false;
  }
  assoc.info("is_valid_id(", id, "): OK");
  return true;
}

Text ownGatewayId(const Association& assoc) { return assoc.getChildText("user", "gatewayId"); }
Text mobileOfficeGatewayId(const Association& assoc) { return assoc.getChildText("domain", "mobileOfficeGatewayId"); }

void keep(Association& assoc, std::string_view section, std::string_view key, TextView text) {
  if (assoc.getChild(section).replaceText(key, text)) assoc.makePersistent(section, key);
}

Gateway gatewayOf(const Association& assoc, const Element& record) {
  const auto head = firstPresent(memberText(record, "headNumber"), memberText(record, "name"));
  const auto codes = slashedCodesOf(head.value_or(""));
  Gateway gateway{
      .headNumber = head ? Text(withPlus(without(*head, "/"))) : std::nullopt,
      .countryCode = firstPresent(memberText(record, "countryCode"), codes.countryCode),
      .areaCode = firstPresent(memberText(record, "areaCode"), codes.areaCode),
      .postfixExtDigits = memberText(record, "postfixExtDigits"),
  };
  if (!gateway.headNumber) assoc.error("the gateway has no headNumber");
  if (!gateway.countryCode) assoc.error("the gateway has no countryCode");
  if (!gateway.areaCode) assoc.info("the gateway has no areaCode");
  return gateway;
}

Text businessPhoneBehind(const Association& assoc, const Gateway& gateway) {
  const auto address = firstPresent(assoc.getChild("user", "sipUri"), assoc.getChild("identification", "sipUri"),
                                    assoc.getChild("identification", "username"));
  const auto extension = split_uri(address.textView()).user;
  if (!gateway.headNumber || !isDigits(extension)) return std::nullopt;
  const auto overlap =
      std::clamp<std::int64_t>(parseSaturating(gateway.postfixExtDigits).value_or(0), 0, std::ssize(extension));
  return concat(gateway.headNumber, extension.substr(static_cast<std::size_t>(overlap)));
}

void takeOwnGateway(Association& assoc, const Gateway& gateway) {
  const auto phone = businessPhoneBehind(assoc, gateway);
  if (phone && !memberText(assoc.getChild("user"), "businessPhone")) {
    assoc.warn("businessPhone from the gateway's head number: ", phone);
    keep(assoc, "user", "businessPhone", phone);
  }
  keep(assoc, "user", "headNumber", gateway.headNumber);
  keep(assoc, "user", "countryCode", gateway.countryCode);
  keep(assoc, "user", "areaCode", gateway.areaCode);
  keep(assoc, "user", "postfixExtDigits", gateway.postfixExtDigits);
}

int leaveGateways(Association& assoc, Transaction& transaction) {
  return onPartialAttachResult(assoc, transaction, assoc.getChild("user"));
}

int queryMobileOfficeGateway(Association& assoc, Transaction& transaction);

int queryGatewayPropertiesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto record = payloadOf(response);
  if (!record) {
    assoc.error("the gateway answer has no result");
    return leaveGateways(assoc, transaction);
  }
  const auto gateway = gatewayOf(assoc, record);
  const auto id = record.getChildText("id");
  const bool is_own = sameText(id, ownGatewayId(assoc));
  if (is_own) takeOwnGateway(assoc, gateway);

  if (sameText(id, mobileOfficeGatewayId(assoc))) {
    keep(assoc, "domain", "mobileOfficeHeadNumber", gateway.headNumber);
    keep(assoc, "domain", "mobileOfficePostfixExtDigits", gateway.postfixExtDigits);
    return leaveGateways(assoc, transaction);
  }
  return is_own ? queryMobileOfficeGateway(assoc, transaction) : leaveGateways(assoc, transaction);
}

int queryGatewayProperties(Association& assoc, Transaction& transaction, TextView id) {
  return fetch(assoc, transaction, Path("gateway").segment(id), queryGatewayPropertiesResponse);
}

int queryMobileOfficeGateway(Association& assoc, Transaction& transaction) {
  const auto id = mobileOfficeGatewayId(assoc);
  const bool asked = std::exchange(transaction.fields<GatewayQueries>().asked_mobile_office, true);
  if (asked || !is_valid_id(assoc, id)) return leaveGateways(assoc, transaction);
  return queryGatewayProperties(assoc, transaction, id);
}

int queryFirstGateway(Association& assoc, Transaction& transaction) {
  const auto id = ownGatewayId(assoc);
  if (is_valid_id(assoc, id)) return queryGatewayProperties(assoc, transaction, id);
  return queryMobileOfficeGateway(assoc, transaction);
}

int queryGroupPropertiesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto id = response.getChildText("result", "locationGroupData", "gatewayId");
  if (assoc.hasChild("user") && is_valid_id(assoc, id)) keep(assoc, "user", "gatewayId", id);
  return queryFirstGateway(assoc, transaction);
}

int queryGroupProperties(Association& assoc, Transaction& transaction, TextView id) {
  return fetch(assoc, transaction, Path("group").segment(id), queryGroupPropertiesResponse);
}

}  // namespace

int queryUserGateways(Association& assoc, Transaction& transaction) {
  const auto id = assoc.getChildText("user", "locationGroupId");
  return is_valid_id(assoc, id) ? queryGroupProperties(assoc, transaction, id) : queryFirstGateway(assoc, transaction);
}

}  // namespace pal::velmor_ostrel
