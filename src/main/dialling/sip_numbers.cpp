#include "main/dialling/sip_numbers.hpp"

#include "main/dialling/settings.hpp"
#include "main/dialling/uri.hpp"

namespace pal::pjsip {
namespace {

std::string indicatedNumber(const Association& assoc, const DiallingSettings& settings, const UriParts& uri) {
  auto number = without(uri.user, kWhiteSpace);
  if (!settings.isPublicWithoutPlus(number)) return number;
  if (isMainNumber(assoc, settings, number, uri.host)) return "+" + number;
  if (!number.starts_with(settings.accessCode)) return number;

  const auto outside = std::string_view(number).substr(settings.accessCode.size());
  if (outside.starts_with(settings.internationalPrefix)) {
    return concat('+', outside.substr(settings.internationalPrefix.size()));
  }
  if (outside.starts_with(settings.nationalPrefix)) {
    return concat('+', settings.countryCode, outside.substr(settings.nationalPrefix.size()));
  }
  return concat('+', settings.countryCode, settings.areaCode, outside);
}

std::string dialledNumber(const DiallingSettings& settings, const UriParts& uri) {
  auto number = without(uri.user, kWhiteSpace);
  if (number.starts_with(DiallingSettings::internalPrefix)) return number.substr(1);
  if (number.empty() || !isDigit(number.front()) || settings.isInternalLength(number.size())) return number;
  return settings.accessCode + number;
}

}  // namespace

std::string to_canonical(const Association& assoc, TextView uri) {
  if (!uri || uri->empty()) return {};
  if (normalizationDisabled(assoc)) return std::string(*uri);
  const auto& settings = get_dialing_prefixes(assoc);
  auto parts = split_uri(*uri);
  parts.user = indicatedNumber(assoc, settings, parts);
  if (parts.host.empty()) parts.host = settings.domainName;
  return parts.joined();
}

std::string from_canonical(const Association& assoc, TextView uri) {
  if (!uri || uri->empty()) return {};
  const auto& settings = get_dialing_prefixes(assoc);
  auto parts = split_uri(*uri);
  parts.user = dialledNumber(settings, parts);
  if (parts.host.empty()) parts.host = settings.domainName;
  return parts.joined();
}

}  // namespace pal::pjsip
