#include "voip/stack.hpp"

#include <array>

#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr std::array<NamedHandler, 0> kOperations = {};

constexpr std::array<NamedHandler, 0> kHandlers = {};

class Services final : public VoipServices {
 public:
  int enableTLS(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int disableTLS(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int setSRTP(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  int updateTurnCredentials(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }

  void listFeatures(Association&, Transaction&, const Element&) const override {
    // PENDING
  }

  std::string errmsg(const Association& assoc, int code) const override { return pjsip::errmsg(assoc, code); }

  int CallInfoEvent(Association&, Transaction&, const Element&) const override {
    return -1;  // PENDING
  }
};

}  // namespace

const StackTable& table() {
  static constexpr StackTable kTable{.operations = kOperations, .handlers = kHandlers};
  return kTable;
}

const VoipServices& services() {
  static const Services kServices;
  return kServices;
}

}  // namespace pal::pjsip
