/*
 * Judges provisioning in two ways: whether the stored section has the keys that a stack needs, and
 * whether a newly received section differs from the held one in a key that matters. The required
 * keys are kept in small groups, from which the VoIP and CSTA checks each put together their own
 * selection for one shared loop. A finding is reported and counted but stops nothing here, so what
 * follows from it is up to the caller.
 */
#include "main/rest_core/provisioning/checks.hpp"

#include <span>

#include "main/core/stacks.hpp"
#include "main/rest_core/provisioning/supplements.hpp"
#include "main/rest_core/server_version.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kPasswordKey = "PWD";
constexpr std::int64_t kFirstCheckedRelease = 5;

// clang-format off
constexpr auto kSignificantKeys = std::to_array<std::string_view>({
    "MainNumber", "SIPURI", kPasswordKey,
    "OUTBOUND_PROXY_HOST", "OUTBOUND_PROXY_PORT", "OUTBOUND_PROXY_TRANSPORT", "NAMESERVER",
    "SIPS_HOST", "SIPS_PORT", "SIPS_SRTP_MODE", "OUTBOUND_PROXY_NAPTR", "OUTBOUND_PROXY_DNSSRV",
    "STUN_SERVER_URL", "STUN_SERVER_BACKUP_URL",
    "TURN_SERVER_URL", "TURN_SERVER_BACKUP_URL", "TURN_SERVER_URL_2", "TURN_SERVER_BACKUP_URL_2",
    "CSTA_GATEWAY_HOST", "CSTA_GATEWAY_PORT", "CSTA_GATEWAY_TRANSPORT", "CSTA_GATEWAY_NAPTR", "CSTA_GATEWAY_DNSSRV",
    "NORMALIZE_CC", "NORMALIZE_PLUS_REPLACE", "NORMALIZE_AC", "NORMALIZE_NATIONAL", "NORMALIZE_EXTERNAL_CALL_PREFIX",
});
// clang-format on

struct RequiredKey {
  std::string_view key;
  // A present value shorter than this is a fault. With the default of 3 a port of "80" is reported
  // and "443" passes; with 0 the key must exist but may be empty.
  std::size_t min_length = 3;
};

constexpr auto kAccountKeys = std::to_array<RequiredKey>({{"MainNumber"}, {"SIPURI"}, {kPasswordKey}});
constexpr auto kProxyKeys = std::to_array<RequiredKey>({{"OUTBOUND_PROXY_HOST"}, {"OUTBOUND_PROXY_PORT"}});
constexpr auto kTlsKeys = std::to_array<RequiredKey>({{"SIPS_HOST"}, {"SIPS_PORT"}});
constexpr auto kGatewayKeys = std::to_array<RequiredKey>({{"CSTA_GATEWAY_HOST"}, {"CSTA_GATEWAY_PORT"}});
constexpr auto kDiallingKeys = std::to_array<RequiredKey>({
    {"NORMALIZE_CC", 1},
    {"NORMALIZE_PLUS_REPLACE", 1},
    {"NORMALIZE_AC", 0},
    {"NORMALIZE_NATIONAL", 0},
    {"NORMALIZE_EXTERNAL_CALL_PREFIX", 0},
});

using KeyGroup = std::span<const RequiredKey>;

// Text for logs and messages. For the password key the name alone comes back, for others both
// parts, as in "NORMALIZE_CC = 49".
std::string shown(std::string_view key, std::string_view value) {
  return key == kPasswordKey ? std::string(key) : concat(key, " = ", value);
}

// Nothing means that the key is in order. A missing key is told apart from a short one, because
// only the latter has a value to show.
Text faultOf(const Association& assoc, const RequiredKey& required) {
  const auto value = assoc.getChildText("provisioning", required.key);
  if (!value) return concat(required.key, " missing");
  if (value->size() < required.min_length) return shown(required.key, *value);
  assoc.debug("valid provisioning: ", shown(required.key, *value));
  return std::nullopt;
}

void check_provisioning_keys(Association& assoc, Transaction& transaction, std::initializer_list<KeyGroup> groups) {
  if (ostrel_version(assoc).major < kFirstCheckedRelease) return;
  // Findings are gathered here first, so that several faults lead to a single progress, and none
  // at all when the element stays empty.
  const auto information = newInformation();
  for (const auto group : groups) {
    for (const auto& required : group) {
      const auto fault = faultOf(assoc, required);
      if (!fault) continue;
      const auto message = concat("Invalid provisioning: ", fault);
      assoc.error(transaction.method, ": ", message);
      information.appendText("message", message);
    }
  }
  if (information.hasChildren()) progress(assoc, transaction, "Warning", information);
}

}  // namespace

void check_voip_provisioning(Association& assoc, Transaction& transaction) {
  const auto server = assoc.getChild("server");
  // TLS on either the account's own transport or the proxy's calls for the SIPS keys. Otherwise an
  // empty group stands in their place and adds no checks.
  const bool uses_tls =
      server.getChildText("sipTransport") == "tls" || server.getChildText("sipProxyTransport") == "tls";
  check_provisioning_keys(assoc, transaction,
                          {kAccountKeys, kProxyKeys, uses_tls ? kTlsKeys : KeyGroup(), kDiallingKeys});
}

void check_csta_provisioning(Association& assoc, Transaction& transaction) {
  check_provisioning_keys(assoc, transaction, {kAccountKeys, kGatewayKeys, kDiallingKeys});
}

int significant_provisioning_changes(const Association& assoc, const Element& held, const Element& received) {
  if (!held || !received) return 0;
  // Worked out once from the association's present state, before the keys are compared.
  const auto supplements = provisioningSupplements(assoc);
  int changes = 0;
  for (const auto name : kSignificantKeys) {
    const auto key = provisioningKey(assoc, name);
    const auto old_value = held.getChild(key).textView();
    const auto new_child = received.getChild(key);
    const auto new_value = new_child.textView();
    // A held country code of "49" against a received "43" counts as a change. When the key is
    // missing from the received section and the dialling settings still yield "49", it does not.
    if (old_value == new_value) continue;
    // A client brings back the provisioning of its last attach answer, which holds what the layer added to it.
    if (!new_child && old_value == supplements.getChild(key).textView()) continue;
    ++changes;
    assoc.warn("provisioning changed: ", shown(key, concat(new_value, ", was ", old_value)));
  }
  return changes;
}

}  // namespace pal::velmor_ostrel
