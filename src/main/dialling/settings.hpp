// The dialling settings, worked out from the association's sections again whenever one of them has changed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pal/host/association.hpp"

namespace pal {

struct DiallingSettings {
  static constexpr char canonicalPrefix = '+';  ///< Leads a public number in canonical form.
  static constexpr char internalPrefix = '-';   ///< Leads an internal number in canonical form.

  std::string countryCode;
  std::string areaCode;
  std::string accessCode;  ///< Dialled for an outside line.
  std::string internationalPrefix;
  std::string nationalPrefix;
  std::int64_t normalizationDigitCount;  ///< Numbers of at most this many characters are internal.
  std::string domainName;                ///< For URIs that name no host.

  bool isInternalLength(std::size_t length) const {
    return static_cast<std::int64_t>(length) <= normalizationDigitCount;
  }

  /// A number dialled within the own country, in canonical form: "+", the country code and `national_number` (the
  /// number without its national prefix, or with the own area code in front). Without a country code the own country
  /// is unknown, and any code put in front would name another one: the number then stays as dialled, for the server
  /// to place.
  std::string inOwnCountry(std::string_view dialled, std::string_view national_number) const {
    if (countryCode.empty()) return std::string(dialled);
    return concat(canonicalPrefix, countryCode, national_number);
  }

  /// True for the digits of a public number of the own country, which are known only with a country code.
  bool isOwnCountry(std::string_view digits) const { return !countryCode.empty() && digits.starts_with(countryCode); }

  /// True for a user part that is no name, is too long to be internal, and still lacks its "+".
  bool isPublicWithoutPlus(std::string_view user) const {
    return !user.empty() && (isDigit(user.front()) || user.front() == '(') && !isInternalLength(user.size());
  }
};

/// Worked out again only when one of the sections that they come from has changed. A copy, since a caller may change
/// those sections while it holds them.
DiallingSettings get_dialing_prefixes(const Association& assoc);

/// The domain's `disableNormalization` switch.
bool normalizationDisabled(const Association& assoc);

/// True for the server's main number, written without "+". The second also asks that it is in the own domain.
bool isMainNumber(const Association& assoc, std::string_view number);
bool isMainNumber(const Association& assoc, const DiallingSettings& settings, std::string_view number,
                  std::string_view host);

/// The text of `key` in the first section that has such a child, even an empty one.
std::string get_text_from_sections(std::initializer_list<Element> sections, std::string_view key,
                                   std::string_view fallback);

/// The value of `key` in the first section where it is a number.
std::int64_t get_number_from_sections(std::initializer_list<Element> sections, std::string_view key,
                                      std::int64_t fallback);

}  // namespace pal
