#include "rest/stack.hpp"

#include <array>

namespace pal::velmor_ostrel {
namespace {

constexpr std::array<NamedHandler, 0> kOperations = {};

constexpr std::array<NamedHandler, 0> kHandlers = {};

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

  ServerVersion ostrel_version(const Association&) const override {
    return {};  // PENDING
  }

  void listRestFeatures(const Association&, const Element&) const override {
    // PENDING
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
  static constexpr StackTable kTable{.operations = kOperations, .handlers = kHandlers};
  return kTable;
}

const RestServices& services() {
  static const Services kServices;
  return kServices;
}

}  // namespace pal::velmor_ostrel
