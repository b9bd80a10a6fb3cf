/*
 * Turns the provisioned STUN and TURN settings into the account's list of server URLs and its TURN
 * login. STUN comes first, then TURN, and a kind without a usable primary server contributes
 * nothing, not even its backups. The URLs are gathered in one list before they are named, so the
 * numbering runs on across both kinds.
 */
#include "voip/account/ice_servers.hpp"

#include <vector>

#include "main/core/stacks.hpp"
#include "main/dialling/url.hpp"

namespace pal::pjsip {
namespace {

using Urls = std::vector<std::string>;

// A setting no longer than the limit counts as missing. The result tells the caller whether to
// look for further servers.
bool addUrl(const Association& assoc, Urls& urls, std::string_view key, std::size_t longer_than = 2) {
  const auto url = iceSetting(assoc, key).value_or("");
  if (url.size() <= longer_than) return false;
  urls.push_back(normalize_turn_url(assoc, url));
  return true;
}

// The primary server's backup, and then each numbered server with its own.
void addFurtherUrls(const Association& assoc, Urls& urls, std::string_view kind) {
  addUrl(assoc, urls, concat(kind, "_SERVER_BACKUP_URL"));
  // The first gap ends the search: with numbers 2 and 4 set but not 3, number 4 is never read. A
  // missing backup does not end it.
  for (int k = 2; addUrl(assoc, urls, concat(kind, "_SERVER_URL_", k)); ++k) {
    addUrl(assoc, urls, concat(kind, "_SERVER_BACKUP_URL_", k));
  }
}

bool hasTurnCredentials(const Association& assoc) {
  return longerThan(iceSetting(assoc, "TURN_SERVER_USER"), 2) && iceSetting(assoc, "TURN_SERVER_PASSWORD");
}

// A full URL takes precedence over host and port. An empty result means that there is no TURN
// server.
std::string turnUrl(const Association& assoc) {
  if (const auto url = iceSetting(assoc, "TURN_SERVER_URL").value_or(""); url.size() > 5) {
    assoc.debug("TURN_SERVER_URL: ", url);
    return normalize_turn_url(assoc, url);
  }
  const auto host = iceSetting(assoc, "TURN_SERVER_HOST");
  if (!longerThan(host, 2)) return {};
  assoc.debug("TURN_SERVER_HOST: ", host);
  const auto port = iceSetting(assoc, "TURN_SERVER_PORT");
  // With credentials, host "relay" and port "443" give "turns:relay:443?transport=tcp", and port
  // "80" gives "turn:relay:80?transport=tcp". Without credentials, port "3478" gives
  // "stun:relay:3478".
  return concat(hasTurnCredentials(assoc) ? "turn" : "stun", port == "443" ? "s:" : ":", host, port ? ":" : "", port,
                port == "80" || port == "443" ? "?transport=tcp" : "");
}

}  // namespace

void appendIceServers(const Association& assoc, const Element& account) {
  Urls urls;
  if (addUrl(assoc, urls, "STUN_SERVER_URL", 5)) addFurtherUrls(assoc, urls, "STUN");
  const auto turn = turnUrl(assoc);
  if (!turn.empty()) {
    urls.push_back(turn);
    addFurtherUrls(assoc, urls, "TURN");
  }

  for (std::size_t i = 0; i < urls.size(); ++i) {
    // The first URL has no number and the second is "iceurl2".
    account.appendText(i == 0 ? "iceurl" : concat("iceurl", i + 1), urls[i]);
  }
  if (!turn.empty() && hasTurnCredentials(assoc)) {
    account.appendText("turnuser", iceSetting(assoc, "TURN_SERVER_USER"));
    account.appendText("turnpwd", iceSetting(assoc, "TURN_SERVER_PASSWORD"));
  }
}

Text iceSetting(const Association& assoc, std::string_view key) {
  return assoc.getChildText("provisioning", provisioningKey(assoc, key));
}

}  // namespace pal::pjsip
