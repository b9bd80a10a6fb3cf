#include "main/dialling/settings.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace pal {
namespace {

constexpr std::int64_t kDefaultDigitCount = 5;
constexpr std::size_t kShortestMainNumber = 8;

// The sections that the settings come from.
constexpr auto kSources =
    std::to_array<std::string_view>({"user", "domain", "prefixes", "provisioning", "identification"});

// One section as the settings were worked out from it: absent, or that very element at that revision.
struct Source {
  Element section;
  std::uint64_t revision = 0;

  bool operator==(const Source&) const = default;
};

using Sources = std::array<Source, kSources.size()>;

Sources sourcesOf(const Association& assoc) {
  Sources sources;
  std::ranges::transform(kSources, sources.begin(), [&](std::string_view name) {
    const auto section = assoc.getChild(name);
    return Source{.section = section, .revision = section.revision()};
  });
  return sources;
}

DiallingSettings gatherSettings(const Association& assoc) {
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

// The settings stand while each of their sections is the same element at the same revision. Holding the sections
// keeps an element that was replaced from being mistaken for a new one at its address.
// Below them all, the association's own revision tells at once that nothing has changed.
struct KeptSettings {
  std::uint64_t association_revision = 0;
  Sources sources;
  std::optional<DiallingSettings> settings;
};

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
  auto& kept = assoc.memo<KeptSettings>();
  const auto association_revision = assoc.revision();
  if (kept.settings && association_revision == kept.association_revision) return *kept.settings;
  kept.association_revision = association_revision;
  auto sources = sourcesOf(assoc);
  if (!kept.settings || sources != kept.sources) {
    kept.settings = gatherSettings(assoc);
    kept.sources = std::move(sources);
  }
  return *kept.settings;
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
