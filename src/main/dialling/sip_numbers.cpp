/*
 * Converts numbers between the SIP network's notation and the canonical one. Towards canonical,
 * the access code and dialling prefixes are replaced by "+" and a country code; the other way, a
 * long number gets the access code in front. Both fill in a missing host from the settings.
 * Canonical forms are remembered until the association's revision changes.
 */
#include "main/dialling/sip_numbers.hpp"

#include <algorithm>
#include <vector>

#include "main/dialling/settings.hpp"
#include "main/dialling/uri.hpp"

namespace pal::pjsip {
namespace {

// With country 49, area 30 and the prefixes "0" (access), "00" and "0", the texts "00030123456"
// and "0123456" are not alike: the latter loses its access code and becomes "+4930123456".
std::string indicatedNumber(const Association& assoc, const DiallingSettings& settings, const UriParts& uri) {
  auto number = without(uri.user, kWhiteSpace);
  if (!settings.isPublicWithoutPlus(number)) return number;
  // Tested before the access code, since the main number may happen to begin with the same digits.
  if (isMainNumber(assoc, settings, number, uri.host)) return "+" + number;
  // An empty access code matches here and removes nothing.
  if (!number.starts_with(settings.accessCode)) return number;

  const auto outside = std::string_view(number).substr(settings.accessCode.size());
  // The international prefix has to come first: where it is "00" and the national one "0", the
  // shorter would match both.
  if (outside.starts_with(settings.internationalPrefix)) {
    return concat('+', outside.substr(settings.internationalPrefix.size()));
  }
  if (outside.starts_with(settings.nationalPrefix)) {
    return settings.inOwnCountry(number, outside.substr(settings.nationalPrefix.size()));
  }
  return settings.inOwnCountry(number, concat(settings.areaCode, outside));
}

std::string dialledNumber(const DiallingSettings& settings, const UriParts& uri) {
  auto number = without(uri.user, kWhiteSpace);
  if (number.starts_with(DiallingSettings::internalPrefix)) return number.substr(1);
  // Names, numbers with "+" and short internal numbers go out without an access code.
  if (number.empty() || !isDigit(number.front()) || settings.isInternalLength(number.size())) return number;
  return settings.accessCode + number;
}

std::string canonicalOf(const Association& assoc, std::string_view uri) {
  if (normalizationDisabled(assoc)) return std::string(uri);
  const auto& settings = get_dialing_prefixes(assoc);
  auto parts = split_uri(uri);
  parts.user = indicatedNumber(assoc, settings, parts);
  if (parts.host.empty()) parts.host = settings.domainName;
  return parts.joined();
}

struct Canonical {
  std::string uri;
  std::string canonical;
};

// A call's report writes the same few parties several times over: the forms worked out since the association last
// changed, the most recent last.
struct KeptCanonicals {
  static constexpr std::size_t kCapacity = 4;

  std::uint64_t association_revision = 0;
  std::vector<Canonical> forms;
};

}  // namespace

std::string to_canonical(const Association& assoc, TextView uri) {
  if (!uri || uri->empty()) return {};
  auto& kept = assoc.memo<KeptCanonicals>();
  // Stores the new revision while comparing the old one. The forms depend on settings that may
  // have changed with it, so they are dropped.
  if (const auto revision = assoc.revision(); std::exchange(kept.association_revision, revision) != revision) {
    kept.forms.clear();
  }
  const auto known = std::ranges::find(kept.forms, *uri, &Canonical::uri);
  if (known != kept.forms.end()) return known->canonical;
  auto canonical = canonicalOf(assoc, *uri);
  // Removes the form that was added first. A hit does not move its entry, so this is order of
  // insertion, not of use.
  if (kept.forms.size() == KeptCanonicals::kCapacity) kept.forms.erase(kept.forms.begin());
  kept.forms.push_back({.uri = std::string(*uri), .canonical = canonical});
  return canonical;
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
