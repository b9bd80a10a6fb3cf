/*
 * Joins a base URL and a path, has libcurl's parser split the result, and gives back the parts
 * needed to connect and to write a request. WebSocket schemes are mapped to their HTTP
 * counterparts, so callers meet only two.
 */
#include "engines/network/url.hpp"

#include <curl/curl.h>

#include <memory>

#include "pal/host/text.hpp"

namespace pal::network {
namespace {

// The text of a part after its separator, or nothing at all without that part.
std::string partOf(CURLU* url, CURLUPart part, std::string_view separator = {}) {
  char* text = nullptr;
  curl_url_get(url, part, &text, 0);
  const std::unique_ptr<char, decltype(&curl_free)> owner(text, curl_free);
  return text != nullptr ? concat(separator, text) : std::string();
}

}  // namespace

std::optional<Url> joinUrl(std::string_view base, std::string_view path) {
  base = trim(base);
  // The slash is added only where it is needed: "/v1" and "users" give "/v1/users", and an empty
  // path leaves the base as it is.
  const auto text = concat(base, path.empty() || base.ends_with('/') ? "" : "/", path);
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  // The parser is told to accept schemes that libcurl may not support, such as "ws"; the check
  // further down narrows them. Dot segments in the path are kept.
  if (breaksHeaderLine(text) ||
      curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != 0) {
    return std::nullopt;
  }

  auto scheme = toLower(partOf(parsed.get(), CURLUPART_SCHEME));
  if (scheme == "ws") scheme = "http";
  if (scheme == "wss") scheme = "https";
  if (scheme != "http" && scheme != "https") return std::nullopt;

  const auto host = partOf(parsed.get(), CURLUPART_HOST);
  return Url{
      .scheme = scheme,
      .host = without(host, "[]"),
      .authority = host + partOf(parsed.get(), CURLUPART_PORT, ":"),
      .target = partOf(parsed.get(), CURLUPART_PATH) + partOf(parsed.get(), CURLUPART_QUERY, "?"),
  };
}

}  // namespace pal::network
