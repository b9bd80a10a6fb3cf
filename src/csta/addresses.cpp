/*
 * Translates device addresses between the form that CSTA uses and the canonical one. Incoming
 * addresses go through to_canonical, which completes the domain and lets reportedNumber bring the
 * number into public form; from_canonical goes the other way and drops the mark of an internal
 * number. The functions share their names with those in pal, so calls are qualified where the two
 * could be confused.
 */
#include "csta/addresses.hpp"

#include "csta/elements.hpp"
#include "main/dialling/canonical.hpp"
#include "main/dialling/settings.hpp"
#include "main/dialling/uri.hpp"

namespace pal::sipcsta {
namespace {

constexpr std::string_view kSeparators = "/()-.,";

// An address without a host is taken to be in the configured domain, so short and full forms of
// one device come out alike.
UriParts splitInOwnDomain(const DiallingSettings& settings, std::string_view uri) {
  auto parts = split_uri(uri);
  parts.user = without(parts.user, kWhiteSpace);
  if (parts.host.empty()) parts.host = settings.domainName;
  return parts;
}

// The first rule that fits decides, so the order matters. With the prefixes 00 and 0, 00441234
// starts with both and must meet the international one first, which gives +441234. With the area
// code 30, the local number 1234567 is completed to 301234567 before the country is added.
std::string reportedNumber(const Association& assoc, const DiallingSettings& settings, const UriParts& uri) {
  const std::string_view number = uri.user;
  if (!settings.isPublicWithoutPlus(number)) return uri.user;
  if (isMainNumber(assoc, settings, number, uri.host)) return concat('+', number);
  if (number.starts_with(settings.internationalPrefix)) {
    return concat('+', number.substr(settings.internationalPrefix.size()));
  }
  if (number.starts_with(settings.nationalPrefix)) {
    return settings.inOwnCountry(number, number.substr(settings.nationalPrefix.size()));
  }
  return settings.inOwnCountry(number, concat(settings.areaCode, number));
}

}  // namespace

// The domain section comes first, then the identification, and a placeholder if neither is filled,
// so the result is never absent.
std::string accountDomain(const Association& assoc) {
  return firstPresent(filledText(assoc.getChild("domain"), "domainName"),
                      filledText(assoc.getChild("identification"), "domain"))
      .value_or(std::string(kPlaceholderDomain));
}

std::string normalizeDeviceURI(const Association& assoc, std::string_view device) {
  auto parts = split_uri(device);
  auto number = without(without(parts.user, kSeparators), kWhiteSpace);
  if (isMainNumber(assoc, number)) number.insert(0, 1, '+');
  // The cleaned form is used only for what looks like a number: (030) 123-45 becomes 03012345,
  // while a name such as j.smith keeps its dot.
  if (number.starts_with('+') || !leadingDigits(number).empty()) parts.user = number;
  if (parts.host.empty()) parts.host = accountDomain(assoc);
  parts.params.clear();
  return parts.joined();
}

// The detour through the canonical form lets differently written destinations arrive at the same
// result.
std::string normalizeOutboundURI(const Association& assoc, std::string_view destination) {
  return sipcsta::from_canonical(assoc, pal::to_canonical(assoc, destination));
}

std::string from_canonical(const Association& assoc, std::string_view uri) {
  auto parts = splitInOwnDomain(get_dialing_prefixes(assoc), uri);
  // Erasing one character relies on the internal prefix being just that long.
  if (parts.user.starts_with(DiallingSettings::internalPrefix)) parts.user.erase(0, 1);
  return parts.joined();
}

Text to_canonical(const Association& assoc, TextView uri) {
  if (!nonEmpty(uri)) return std::nullopt;
  // With normalization off the address is returned untouched, parameters included.
  if (normalizationDisabled(assoc)) return Text(uri);
  const auto& settings = get_dialing_prefixes(assoc);
  auto parts = splitInOwnDomain(settings, *uri);
  parts.user = reportedNumber(assoc, settings, parts);
  parts.params.clear();
  return parts.joined();
}

// The literal comparison comes first and spares the conversion in the plain case. After that
// `device` is tried both as given and converted, since it may already be canonical.
bool isSameDevice(const Association& assoc, TextView reported, TextView device) {
  if (sameText(reported, device)) return true;
  const auto canonical = sipcsta::to_canonical(assoc, reported);
  return sameText(canonical, device) || sameText(canonical, sipcsta::to_canonical(assoc, device));
}

}  // namespace pal::sipcsta
