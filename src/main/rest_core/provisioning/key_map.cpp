/*
 * Spreads the flat provisioning section over the server, domain, identification, prefixes and user
 * sections, as a constant table directs. Each row pairs one source key with one destination, and
 * some rows also change the value on the way. A key may stand in several rows: CERT_CHECK reaches
 * three server settings, and OUTBOUND_PROXY_HOST goes to both the server and the domain section.
 * The rows are applied in table order, so moving one can change which source key decides a
 * destination.
 */
#include "main/rest_core/provisioning/key_map.hpp"

#include "main/dialling/key_table.hpp"

namespace pal::velmor_ostrel {
namespace {

// Of two rows with one destination the later wins, so the NORMALIZE_ keys override their older forms.
constexpr auto kKeyMap = std::to_array<KeyMapping>({
    {"PROVISIONING_URL", {"server", "restServerUrl"}},
    {"PROVISIONING_URL_2", {"server", "restServerUrl2"}},
    {"REST_AUTH_METHOD", {"server", "restAuthMethod"}},
    {"CERT_CHECK", {"server", "restServerCert"}},
    {"WEBSOCKET_URI", {"server", "wsServerUrl"}},
    {"WEBSOCKET_URI_2", {"server", "wsServerUrl2"}},
    {"WEBSOCKET_KEEP_ALIVE", {"server", "wsKeepAlive"}},
    {"CSTA_GATEWAY_HOST", {"server", "cstaServer"}},
    {"CSTA_GATEWAY_PORT", {"server", "cstaServerPort"}},
    {"CSTA_GATEWAY_TRANSPORT", {"server", "cstaServerTransport"}, replace_by_lowercase},
    {"CSTA_GATEWAY_TRANSPORT", {"server", "cstaTransport"}, replace_by_lowercase},
    {"CSTA_GATEWAY_NAPTR", {"server", "cstaServerNAPTR"}},
    {"CSTA_GATEWAY_DNSSRV", {"server", "cstaServerSRV"}},
    {"CSTA_GATEWAY_HOST_2", {"server", "cstaServer2"}},
    {"CSTA_GATEWAY_PORT_2", {"server", "cstaServerPort2"}},
    {"CSTA_GATEWAY_WSS_URL", {"server", "cstaServerWssUrl"}},
    {"CSTA_GATEWAY_WSS_URL_2", {"server", "cstaServerWssUrl2"}},
    {"CERT_CHECK", {"server", "cstaServerCert"}},

    {"OUTBOUND_PROXY_HOST", {"server", "sipProxy"}},
    {"OUTBOUND_PROXY_PORT", {"server", "sipProxyPort"}},
    {"OUTBOUND_PROXY_TRANSPORT", {"server", "sipProxyTransport"}, replace_by_lowercase},
    {"OUTBOUND_PROXY_NAPTR", {"server", "sipProxyNAPTR"}},
    {"OUTBOUND_PROXY_DNSSRV", {"server", "sipProxySRV"}},
    {"OUTBOUND_PROXY_DNSSRV_1", {"server", "sipProxySRV_1"}},
    {"OUTBOUND_PROXY_DNSSRV_2", {"server", "sipProxySRV_2"}},
    {"OUTBOUND_PROXY_DNSSRV_3", {"server", "sipProxySRV_3"}},
    {"OUTBOUND_PROXY_DNSSRV_4", {"server", "sipProxySRV_4"}},
    {"OUTBOUND_PROXY_WSS_URL", {"server", "sipProxyWssUrl"}},
    {"OUTBOUND_PROXY_WSS_URL_2", {"server", "sipProxyWssUrl2"}},
    {"OUTBOUND_PROXY_HOST_2", {"server", "sipProxy2"}},
    {"OUTBOUND_PROXY_PORT_2", {"server", "sipProxyPort2"}},
    {"CERT_CHECK", {"server", "sipProxyCert"}},
    {"OUTBOUND_PROXY_HOST", {"domain", "sip_proxy_host"}},
    {"OUTBOUND_PROXY_PORT", {"domain", "sip_proxy_port"}},

    {"SIPURI", {"identification", "authname"}},
    {"PWD", {"identification", "authpassword"}},
    {"MainNumber", {"identification", "mainNumber"}},
    {"REST_BEARER_TOKEN", {"identification", "restBearerToken"}},
    {"InternalNumber", {"identification", "internalNumber"}},

    {"NormalizeGreater", {"prefixes", "normalizationDigitCount"}},
    {"CountryCode", {"user", "countryCode"}},
    {"CountryCode", {"prefixes", "countryCode"}},
    {"NationalDestinationCode", {"user", "areaCode"}},
    {"NationalDestinationCode", {"prefixes", "areaCode"}},
    {"AccessCode", {"domain", "accessCode"}},
    {"AccessCode", {"prefixes", "accessCode"}},

    {"NORMALIZE_GREATER", {"prefixes", "normalizationDigitCount"}},
    {"NORMALIZE_EXTERNAL_CALL_PREFIX", {"prefixes", "accessCode"}},
    {"NORMALIZE_PLUS_REPLACE", {"prefixes", "internationalPrefix"}},
    {"NORMALIZE_NATIONAL", {"prefixes", "nationalPrefix"}},
    {"NORMALIZE_CC", {"prefixes", "countryCode"}},
    {"NORMALIZE_AC", {"prefixes", "areaCode"}},
    {"NORMALIZE_GREATER", {"domain", "normalizationDigitCount"}},
    {"NORMALIZE_EXTERNAL_CALL_PREFIX", {"domain", "accessCode"}},
    {"NORMALIZE_PLUS_REPLACE", {"domain", "internationalPrefix"}},
    {"NORMALIZE_NATIONAL", {"domain", "nationalPrefix"}},
    {"NORMALIZE_CC", {"user", "countryCode"}},
    {"NORMALIZE_AC", {"user", "areaCode"}},
});

}  // namespace

// When the server sends CountryCode "43" and NORMALIZE_CC "49", both the user and the prefixes
// section end up with "49", because the NORMALIZE_CC rows come later. If only CountryCode is sent,
// "43" stands. A new row for an older form of a key therefore belongs above the NORMALIZE_ row
// with the same destination.
void copyProvisioningKeys(Association& assoc, const Element& provisioning) {
  // Other code relies on what these rows produce. The transports are lowercased because
  // check_voip_provisioning compares sipProxyTransport with "tls" exactly. The NAPTR and DNSSRV
  // names land where on_dns_response looks for the name of an answer, and the numbered proxy
  // records where the supplements read them back.
  copyKeywise(assoc, assoc, provisioning, kKeyMap);
}

}  // namespace pal::velmor_ostrel
