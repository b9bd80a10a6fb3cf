#include "main/rest_core/server_numbers.hpp"

#include "main/dialling/canonical.hpp"
#include "main/dialling/settings.hpp"
#include "main/dialling/uri.hpp"

namespace pal::velmor_ostrel {
namespace {

UriParts tidyParts(const DiallingSettings& settings, std::string_view uri) {
  auto parts = split_uri(uri);
  parts.user = without(parts.user, kWhiteSpace);
  if (parts.host.empty()) parts.host = settings.domainName;
  return parts;
}

}  // namespace

SlashedCodes slashedCodesOf(std::string_view number) {
  const auto leadingCode = [](std::string_view text) {
    const auto code = before(text, "/");
    return contains(text, "/") && isDigits(code) ? Text(code) : std::nullopt;
  };
  return {.countryCode = leadingCode(number), .areaCode = leadingCode(after(number, "/").value_or(""))};
}

std::string to_canonical(const Association& assoc, TextView uri) {
  if (!uri || uri->empty()) return {};
  if (normalizationDisabled(assoc)) return std::string(*uri);
  const auto& settings = get_dialing_prefixes(assoc);
  auto parts = tidyParts(settings, *uri);
  if (settings.isPublicWithoutPlus(parts.user)) parts.user.insert(0, 1, DiallingSettings::canonicalPrefix);
  return parts.joined();
}

std::string from_canonical(const Association& assoc, TextView uri) {
  auto parts = tidyParts(get_dialing_prefixes(assoc), uri.value_or(""));
  if (parts.user.starts_with(DiallingSettings::internalPrefix)) parts.user.erase(0, 1);
  return concat(parts.user, '@', parts.host);
}

Text normalizeOutboundURI(const Association& assoc, TextView destination) {
  if (!nonEmpty(destination)) return Text(destination);
  return velmor_ostrel::from_canonical(assoc, pal::to_canonical(assoc, destination));
}

Text normalizeFeatureDestUri(const Association& assoc, TextView destination) {
  return normalizeOutboundURI(assoc, destination);
}

Text normalizeCFSOriginUri(TextView origin) {
  if (!origin || origin->empty() || origin->ends_with(".*@.*")) return Text(origin);
  return concat(before(*origin, "@"), contains(origin, ".*@") ? "@.*" : ".*@.*");
}

}  // namespace pal::velmor_ostrel
