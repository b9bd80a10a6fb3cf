#include "main/dialling/uri.hpp"

namespace pal {
namespace {

constexpr std::size_t kShortestScheme = 3;
constexpr std::size_t kLongestScheme = 5;

// A ";" in first place belongs to the text.
void splitParams(std::string_view text, std::string& head, std::string& params) {
  head = text.substr(0, text.find(';', 1));
  params = text.substr(head.size());
}

}  // namespace

std::string UriParts::joined() const {
  std::string uri;
  uri.reserve(scheme.size() + user.size() + host.size() + params.size() + 2);
  uri.append(scheme).append(1, ':').append(user).append(1, '@').append(host).append(params);
  return uri;
}

UriParts split_uri(std::string_view text) {
  UriParts parts{.scheme = "sip"};
  auto user = before(text, "@");
  if (const auto colon = user.find(':'); colon <= kLongestScheme) {
    if (colon >= kShortestScheme) parts.scheme = user.substr(0, colon);
    user.remove_prefix(colon + 1);
  }

  if (const auto host = after(text, "@")) {
    parts.user = user;
    splitParams(*host, parts.host, parts.params);
  } else {
    splitParams(user, parts.user, parts.params);
  }

  if (parts.scheme == "tel") {
    parts.scheme = "sip";
    parts.params += ";user=phone";
  }
  return parts;
}

std::string_view domainOf(std::string_view address) {
  const auto at = address.rfind('@');
  return at == std::string_view::npos ? std::string_view() : address.substr(at + 1);
}

std::string insertOstrelOutgoingIdentity(std::string_view destination, TextView identity) {
  auto parts = split_uri(destination);
  if (!nonEmpty(identity) || parts.user.starts_with('*')) return std::string(destination);
  parts.user = concat("##", identity, '*', parts.user);
  return parts.joined();
}

bool is_equal_dest_number(TextView uri1, TextView uri2) {
  return uri1 && uri2 && split_uri(*uri1).user == split_uri(*uri2).user;
}

}  // namespace pal
