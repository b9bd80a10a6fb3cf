#include "main/rest_core/former_user.hpp"

#include <algorithm>

#include "main/core/stacks.hpp"
#include "main/rest_core/provisioning/apply.hpp"

namespace pal::velmor_ostrel {
namespace {

// Each holds session keys and JSESSIONIDs of the former user, or a guest's account.
constexpr auto kUsersSections = std::to_array<std::string_view>({"collabMeetings", "meetingSession", "webWidget"});

// The SIP account, the IM account, the bearer token and the TURN credentials.
constexpr auto kProvisionedCredentials = std::to_array<std::string_view>(
    {"SIPURI", "PWD", "IM_USER", "IM_TOKEN", "REST_BEARER_TOKEN", "TURN_SERVER_USER", "TURN_SERVER_PASSWORD"});

// A device's own SIP account.
constexpr auto kProvisionedDeviceCredentials = std::to_array<std::string_view>({"SIPURI_", "PWD_"});

bool isProvisionedCredential(const Association& assoc, std::string_view key) {
  return std::ranges::any_of(kProvisionedCredentials,
                             [&](std::string_view name) { return key == provisioningKey(assoc, name); }) ||
         std::ranges::any_of(kProvisionedDeviceCredentials,
                             [&](std::string_view prefix) { return key.starts_with(prefix); });
}

void forgetProvisionedCredentials(Association& assoc) {
  const auto provisioning = assoc.getChild("provisioning");
  if (!provisioning) return;
  for (const auto& key : provisioning.children()) {
    if (isProvisionedCredential(assoc, key.getName())) provisioning.removeChild(key);
  }
  provisioning.setAttr(kPreliminaryProvisioning, "true");
  assoc.makePersistent("provisioning");
}

}  // namespace

void forgetFormerUser(Association& assoc) {
  for (const auto name : kUsersSections) {
    if (assoc.removeChild(name)) assoc.makePersistent(name);
  }
  forgetProvisionedCredentials(assoc);
}

}  // namespace pal::velmor_ostrel
