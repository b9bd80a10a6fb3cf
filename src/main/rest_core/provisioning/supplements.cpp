/*
 * Fills gaps in a provisioning section with values that the association already knows from its
 * dialling settings, its SIP URI and the SRV records found through DNS. The association is only
 * read; the keys go into the element that the caller hands over. One common routine serves both
 * the answer to a client and the later comparison of sections, so that both see the same
 * additions.
 */
#include "main/rest_core/provisioning/supplements.hpp"

#include "main/dialling/settings.hpp"
#include "main/dialling/srv.hpp"
#include "main/rest_core/server_version.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::int64_t kReleaseWithoutInternalNumber = 4;
constexpr int kProvisionedSrvRecords = 4;
constexpr std::string_view kSecureService = "_sips._tcp.";

void supplement_provisioning_key(const Element& provisioning, std::string_view key, std::string_view value) {
  // A key that the server sent stands, even with an empty value, and an empty supplement is not
  // added.
  if (!value.empty() && !provisioning.hasChild(key)) provisioning.appendText(key, value);
}

void supplementInternalNumber(const Element& provisioning, const DiallingSettings& settings, std::string_view uri) {
  const auto digits = leadingDigits(uri);
  // "1234@host" gives 1234 if four digits are an internal length. "sip:1234@host" gives nothing,
  // because it does not begin with digits.
  if (uri.substr(digits.size()).starts_with('@') && settings.isInternalLength(digits.size())) {
    supplement_provisioning_key(provisioning, "InternalNumber", digits);
  }
}

void supplementDialling(const Element& provisioning, const DiallingSettings& settings) {
  supplement_provisioning_key(provisioning, "NORMALIZE_GREATER", concat(settings.normalizationDigitCount));
  supplement_provisioning_key(provisioning, "NORMALIZE_CC", settings.countryCode);
  supplement_provisioning_key(provisioning, "NORMALIZE_AC", settings.areaCode);
  supplement_provisioning_key(provisioning, "NORMALIZE_PLUS_REPLACE", settings.internationalPrefix);
  supplement_provisioning_key(provisioning, "NORMALIZE_NATIONAL", settings.nationalPrefix);
  supplement_provisioning_key(provisioning, "NORMALIZE_EXTERNAL_CALL_PREFIX", settings.accessCode);
}

void supplementSrvRecords(const Element& provisioning, const Element& server, std::string_view service) {
  for (int number = 1; number <= kProvisionedSrvRecords; ++number) {
    const auto record = server.getChild(concat("sipProxySRV_", number)).textView();
    // Stops at the first number that is missing, unreadable or recorded for another service name.
    // If _3 belongs to a former name, only _1 and _2 are added, even when _4 would fit.
    if (!record.starts_with(service) || !srvData(record.substr(service.size()))) return;
    supplement_provisioning_key(provisioning, concat("OUTBOUND_PROXY_DNSSRV_", number), record);
  }
}

void supplementSecureHost(const Element& provisioning, std::string_view service) {
  // "_sips._tcp.corp.lan" gives the host "corp.lan". The bare prefix has no host behind it and
  // adds none of the three keys.
  if (!service.starts_with(kSecureService) || service == kSecureService) return;
  supplement_provisioning_key(provisioning, "SIPS_HOST", service.substr(kSecureService.size()));
  supplement_provisioning_key(provisioning, "SIPS_PORT", "5061");
  supplement_provisioning_key(provisioning, "SIPS_SRTP_MODE", "true");
}

void supplementKeys(const Association& assoc, const Element& provisioning) {
  const auto& settings = get_dialing_prefixes(assoc);
  // Applies to this one release alone, neither to older nor to newer ones.
  if (ostrel_version(assoc).major == kReleaseWithoutInternalNumber) {
    supplementInternalNumber(provisioning, settings, assoc.getChild("user", "sipUri").textView());
  }
  supplementDialling(provisioning, settings);

  const auto server = assoc.getChild("server");
  // Without an SRV name there is nothing to match the numbered records against, so both steps are
  // left out.
  if (const auto service = server.getChildText("sipProxySRV")) {
    supplementSrvRecords(provisioning, server, *service);
    supplementSecureHost(provisioning, *service);
  }
}

}  // namespace

void supplement_provisioning(const Association& assoc, const Element& answer) {
  if (const auto provisioning = answer.getChild("provisioning")) supplementKeys(assoc, provisioning);
}

Element provisioningSupplements(const Association& assoc) {
  auto provisioning = newElement("provisioning");
  supplementKeys(assoc, provisioning);
  return provisioning;
}

}  // namespace pal::velmor_ostrel
