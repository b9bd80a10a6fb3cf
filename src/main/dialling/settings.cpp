#include "main/dialling/settings.hpp"

namespace pal {
namespace {

constexpr std::int64_t kDefaultDigitCount = 5;
constexpr std::size_t kShortestMainNumber = 8;

}  // namespace

std::string get_text_from_sections(std::initializer_list<Element> sections, std::string_view key,
                                   std::string_view fallback) {
  for (const auto& section : sections) {
    if (const auto child = section.getChild(key)) return std::string(child.textView());
  }
  return std::string(fallback);
}

std::int64_t get_number_from_sections(std::initializer_list<Element> sections, std::string_view key,
                                      std::int64_t fallback) {
  for (const auto& section : sections) {
    if (const auto number = parseSaturating(trim(section.getChild(key).textView()))) return *number;
  }
  return fallback;
}

DiallingSettings get_dialing_prefixes(const Association& assoc) {
  const auto user = assoc.getChild("user");
  const auto domain = assoc.getChild("domain");
  const auto prefixes = assoc.getChild("prefixes");
  const auto login_domain = assoc.getChild("identification", "domain");

  auto country_code = get_text_from_sections({user, domain, prefixes}, "countryCode", "");
  const bool north_american = country_code == "1";
  return {
      .countryCode = std::move(country_code),
      .areaCode = get_text_from_sections({user, domain, prefixes}, "areaCode", ""),
      .accessCode = get_text_from_sections({domain, prefixes}, "accessCode", ""),
      .internationalPrefix =
          get_text_from_sections({domain, prefixes}, "internationalPrefix", north_american ? "011" : "00"),
      .nationalPrefix = get_text_from_sections({domain, prefixes}, "nationalPrefix", north_american ? "1" : "0"),
      .normalizationDigitCount =
          get_number_from_sections({domain, prefixes}, "normalizationDigitCount", kDefaultDigitCount),
      .domainName = get_text_from_sections({assoc.getChild("provisioning"), domain, prefixes}, "domainName",
                                           login_domain.textView()),
  };
}

bool normalizationDisabled(const Association& assoc) {
  return containsTrue(assoc.getChild("domain", "disableNormalization").textView());
}

bool isMainNumber(const Association& assoc, std::string_view number) {
  return number.size() >= kShortestMainNumber && assoc.getChild("provisioning", "MainNumber").textView() == number;
}

bool isMainNumber(const Association& assoc, const DiallingSettings& settings, std::string_view number,
                  std::string_view host) {
  return host == settings.domainName && isMainNumber(assoc, number);
}

}  // namespace pal
