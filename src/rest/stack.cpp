#include "rest/stack.hpp"

#include <array>

#include "main/rest_core/auth_token.hpp"
#include "main/rest_core/host_entries.hpp"
#include "main/rest_core/http_error.hpp"
#include "main/rest_core/server_version.hpp"
#include "main/rest_core/set_cookie.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr auto kOperations = std::to_array<NamedHandler>({
    // Credentials and provisioning
    {"getAuthTokenForUser", getAuthTokenForUser},
    {"getSSLOptions", getSSLOptions},

    // Features and presence

    // Call control, devices and client data

    // User data

    // Call centre

    // Meetings and conferences
});

constexpr auto kDirectOperations = std::to_array<NamedHandler>({
    {"setOAuthToken", setOAuthToken},

    // Features and agent state

    // Mobile calls and announcements

    // User data
});

constexpr auto kHandlers = std::to_array<NamedHandler>({
    {"on_response", on_response},
    {"on_event", on_event},
    {"on_set_cookie", on_set_cookie},
    {"on_alt_server", on_alt_server},
    {"HttpErrorResponse", HttpErrorResponse},
    {"Fault", Fault},
});

class Services final : public RestServices {
 public:
  int attach_stack(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int attach_webwidget(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int attach_for_meeting(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  ServerVersion ostrel_version(const Association& assoc) const override { return velmor_ostrel::ostrel_version(assoc); }

  void listRestFeatures(const Association& assoc, const Element& list) const override {
    velmor_ostrel::listRestFeatures(assoc, list);
  }

  void check_voip_provisioning(Association&, Transaction&) const override {
    // PENDING
  }

  void check_csta_provisioning(Association&, Transaction&) const override {
    // PENDING
  }

  Element findUserDeviceBySipUri(const Association&, TextView) const override {
    return {};  // PENDING
  }

  int getDeviceById(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int queryCallInfo3rdPartyRest(Association&, Transaction&, TextView) const override {
    return -1;  // PENDING
  }

  int getFeatureCodes(Association&, Transaction&) const override {
    return -1;  // PENDING
  }

  void replace_activity_label(const Association&, const Element&) const override {
    // PENDING
  }

  Text getConferenceSessionKey(const Association&, TextView) const override {
    return {};  // PENDING
  }

  int migrateToConferenceCall(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int describeConferenceAudio(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int describeConferenceVideo(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }
};

}  // namespace

const StackTable& table() {
  static constexpr StackTable kTable{
      .operations = kOperations, .direct_operations = kDirectOperations, .handlers = kHandlers};
  return kTable;
}

const RestServices& services() {
  static const Services kServices;
  return kServices;
}

}  // namespace pal::velmor_ostrel
