#include "main/dialling/url.hpp"

namespace pal {
namespace {

constexpr auto kNowhere = std::string_view::npos;

struct Authority {
  std::string host;
  std::string port;
  std::string_view rest;  // From the end mark on.
};

// Takes the scheme, with its mark, off the front of the URL.
std::string takeScheme(std::string_view& url, std::string_view mark, std::string_view fallback) {
  const auto length = url.find(mark);
  if (length < 3 || length > 5) return std::string(fallback);
  std::string scheme(url.substr(0, length));
  url.remove_prefix(length + mark.size());
  return scheme;
}

// The position of the "]" behind an IPv6 address at the start of the text.
std::size_t closingBracket(std::string_view text) {
  const auto end = text.find_first_not_of("0123456789abcdefABCDEF:", 1);
  return text.starts_with('[') && end != kNowhere && end > 1 && text[end] == ']' ? end : kNowhere;
}

Authority splitAuthority(std::string_view text, char end_mark, std::string_view default_port) {
  const auto bracket = closingBracket(text);
  const auto search_from = bracket != kNowhere ? bracket : 1;
  const auto authority = text.substr(0, text.find(end_mark, search_from));
  const auto colon = authority.find(':', search_from);
  return {
      .host = std::string(bracket != kNowhere ? text.substr(1, bracket - 1) : authority.substr(0, colon)),
      .port = std::string(colon != kNowhere ? authority.substr(colon + 1) : default_port),
      .rest = text.substr(authority.size()),
  };
}

}  // namespace

UrlParts split_url(std::string_view url) {
  const auto scheme = takeScheme(url, "://", "http");
  const auto [host, port, path] = splitAuthority(url, '/', scheme == "https" || scheme == "wss" ? "443" : "80");
  return {scheme, host, port, std::string(path)};
}

TurnUrlParts split_turn_url(std::string_view url) {
  // The colons of a bare IPv6 address mark no scheme.
  const auto scheme = closingBracket(url) == kNowhere ? takeScheme(url, ":", "turn") : "turn";
  const auto [host, port, rest] = splitAuthority(url, '?', scheme == "turns" || scheme == "stuns" ? "5349" : "3478");
  return {scheme, host, port, std::string(after(rest, "?").value_or(""))};
}

std::string normalize_turn_url(const Association& assoc, std::string_view url) {
  const auto [scheme, host, port, query] = split_turn_url(url);
  assoc.debug("pal.normalize_turn_url: scheme ", scheme, ", host ", host, ", port ", port);
  if (contains(url, scheme + ":") && contains(url, ":" + port)) return std::string(url);

  const auto address = contains(host, ":") ? concat('[', host, ']') : host;
  auto completed = concat(scheme, ':', address, ':', port, query.empty() ? "" : "?", query);
  assoc.debug("pal.normalize_turn_url: ", completed);
  return completed;
}

}  // namespace pal
