// From the canonical URI to the forms in which a party is reported.
#include <algorithm>
#include <array>

#include "main/dialling/canonical.hpp"
#include "main/dialling/settings.hpp"
#include "main/dialling/uri.hpp"

namespace pal {
namespace {

// The compared size includes the leading "+", so "+12345" just reaches this limit and "+1234" has
// no national form.
constexpr std::size_t kShortestNationalNumber = 6;
constexpr std::size_t kNorthAmericanLength = 10;

struct AreaCodes {
  std::string_view country;
  std::string_view codes;
};

// Every other assignable code is "US". "XR" and "XM" are not ISO codes.
constexpr auto kAreaCodes = std::to_array<AreaCodes>({
    {"CA", "204 250 289 306 403 416 418 450 506 514 519 604 613 647 705 709 778 780 807 819 867 902 905"},
    {"BS", "242"},
    {"BB", "246"},
    {"AI", "264"},
    {"AG", "268"},
    {"VG", "284"},
    {"VI", "340"},
    {"KY", "345"},
    {"BM", "441"},
    {"GD", "473"},
    {"TC", "649"},
    {"MS", "664"},
    {"XR", "670"},
    {"GU", "671"},
    {"AS", "684"},
    {"LC", "758"},
    {"DM", "767"},
    {"VC", "784"},
    {"PR", "787 939"},
    {"XM", "808"},
    {"DO", "809 829"},
    {"TT", "868"},
    {"KN", "869"},
    {"JM", "876"},
});

// Drops one leading prefix at most: "++49" becomes "+49".
std::string_view withoutPrefix(std::string_view text, char prefix) {
  return text.substr(text.starts_with(prefix) ? 1 : 0);
}

// The user part, when it is digits behind an optional "+" and an optional "-".
Text numericUserPart(const UriParts& parts) {
  // The prefixes are taken off for the digit test alone. The returned user part still has them,
  // and the callers rely on that to tell "+4930123456" from "-123".
  const auto unsigned_user = withoutPrefix(parts.user, DiallingSettings::canonicalPrefix);
  if (!isDigits(withoutPrefix(unsigned_user, DiallingSettings::internalPrefix))) return std::nullopt;
  return parts.user;
}

// `number` comes without "+" and country code and must have at least six characters, or the slices
// would throw; nationalForm lets through ten or more.
std::string northAmericanForm(const Association& assoc, std::string_view number, std::string_view own_area_code) {
  const auto area = number.substr(0, 3);
  const auto local = concat(number.substr(3, 3), '-', number.substr(6));
  // The countries are compared, not the area codes. With own area code 212, "7185550100" becomes
  // "(718)555-0100", while the Canadian "4165550100" becomes "1-416-555-0100".
  if (sameText(country_by_american_area_code(number), country_by_american_area_code(own_area_code))) {
    return concat('(', area, ')', local);
  }
  assoc.debug("pal.national_from_canonical: area code ", area, " is not in the country of ", own_area_code);
  return concat("1-", area, '-', local);
}

}  // namespace

namespace {

std::string uriForm(const UriParts& parts, std::string_view uri, bool disabled) {
  // Without a "-" to remove, the original text is returned rather than the joined parts, so
  // splitting cannot alter its spelling.
  if (!parts.user.starts_with(DiallingSettings::internalPrefix) || disabled) return std::string(uri);
  auto internal = parts;
  internal.user.erase(0, 1);
  return internal.joined();
}

Text numberForm(const UriParts& parts, bool disabled) {
  auto number = numericUserPart(parts);
  // "-123" is reported as "123", while a public number keeps its "+". A user part that is a name
  // gives no number at all.
  if (number && number->starts_with(DiallingSettings::internalPrefix) && !disabled) number->erase(0, 1);
  return number;
}

Text nationalForm(const Association& assoc, const UriParts& parts, bool disabled) {
  const auto number = numericUserPart(parts).value_or("");
  if (number.size() < kShortestNationalNumber || !number.starts_with(DiallingSettings::canonicalPrefix) || disabled) {
    return std::nullopt;
  }

  const auto& settings = get_dialing_prefixes(assoc);
  // A view into `number`, which therefore has to outlive every use of `digits`.
  const auto digits = std::string_view(number).substr(1);
  // With the prefix "00", "+33123456" becomes "0033123456". An unknown own country takes this
  // branch for every number.
  if (!settings.isOwnCountry(digits)) return concat(settings.internationalPrefix, digits);

  const auto national = digits.substr(settings.countryCode.size());
  // Shorter numbers of country code 1 cannot be split into area and local part, so they get the
  // national prefix like those of other countries. In country 49 with prefix "0", "+4930123456"
  // becomes "030123456".
  if (settings.countryCode == "1" && national.size() >= kNorthAmericanLength) {
    return northAmericanForm(assoc, national, settings.areaCode);
  }
  return concat(settings.nationalPrefix, national);
}

}  // namespace

std::string from_canonical(const Association& assoc, TextView uri) {
  const auto text = uri.value_or("");
  const auto parts = split_uri(text);
  // The switch matters just for internal numbers, so it is looked up only behind a leading "-".
  return uriForm(parts, text, parts.user.starts_with(DiallingSettings::internalPrefix) && normalizationDisabled(assoc));
}

Text number_from_canonical(const Association& assoc, TextView uri) {
  const auto parts = split_uri(uri.value_or(""));
  return numberForm(parts, parts.user.starts_with(DiallingSettings::internalPrefix) && normalizationDisabled(assoc));
}

Text national_from_canonical(const Association& assoc, TextView uri) {
  return nationalForm(assoc, split_uri(uri.value_or("")), normalizationDisabled(assoc));
}

// Splits the URI and reads the switch once for the three forms. The national form depends on the
// switch for public numbers too, so it is read here without looking for a "-".
PartyForms party_forms(const Association& assoc, std::string_view uri) {
  const auto parts = split_uri(uri);
  const bool disabled = normalizationDisabled(assoc);
  return {.uri = uriForm(parts, uri, disabled),
          .number = numberForm(parts, disabled),
          .national = nationalForm(assoc, parts, disabled)};
}

TextView country_by_american_area_code(std::string_view number) {
  // Area codes do not begin with "1", so a leading one is taken as the country code:
  // "+14165550100" gives "416".
  const auto code = withoutPrefix(withoutPrefix(number, '+'), '1').substr(0, 3);
  // Both sides have three digits here, so comparing them as text orders them like numbers.
  if (code.size() < 3 || !isDigits(code) || code <= "200" || code == "600" || code == "999") return std::nullopt;
  // The listed codes are separated by spaces, so three digits cannot match across two neighbours.
  // The result points into static data and may outlive `number`.
  const auto* const row =
      std::ranges::find_if(kAreaCodes, [&](const auto& area) { return contains(area.codes, code); });
  return row != kAreaCodes.end() ? row->country : "US";
}

}  // namespace pal
