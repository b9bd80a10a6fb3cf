#include "main/rest_core/rest_urls.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kUrlKeys = std::to_array<std::string_view>({"restServerUrl", "restServerUrl2", "restServerUrl3"});

std::string_view missingEnding(std::string_view url) {
  if (!url.empty() && isDigit(url.back()) && url.substr(0, url.size() - 1).ends_with("/v")) return "";
  if (url.ends_with("/rest/")) return "v1";
  if (url.ends_with("/SIPManagement")) return "/rest/v1";
  if (url.ends_with("/SIPManagement/")) return "rest/v1";
  return "/v1";
}

void normalizeAuthMethod(const Association& assoc, const Element& server) {
  const auto method = server.getChildText("restAuthMethod");
  if (!method || method == "Basic" || method == "Digest") return;
  const auto* replacement = containsIgnoreCase(method, "digest") ? "Digest" : "Basic";
  assoc.error("invalid restAuthMethod ", method, ", using ", replacement);
  server.replaceText("restAuthMethod", replacement);
}

}  // namespace

void normalizeRestURLs(Association& assoc) {
  const auto server = assoc.getChild("server");
  for (const auto key : kUrlKeys) {
    const auto url = server.getChildText(key);
    const auto ending = url ? missingEnding(*url) : "";
    if (ending.empty()) continue;
    assoc.debug(key, " ", url, " becomes ", url, ending);
    server.replaceText(key, concat(url, ending));
  }
  normalizeAuthMethod(assoc, server);
}

bool hasPlausibleRestServer(const Association& assoc) {
  return longerThan(assoc.getChildText("server", "restServer"), 6);
}

}  // namespace pal::velmor_ostrel
