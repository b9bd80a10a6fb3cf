#include "voip/stack.hpp"

#include <array>

#include "voip/account/account.hpp"
#include "voip/account/features.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr std::array<NamedHandler, 0> kOperations = {};

constexpr std::array<NamedHandler, 0> kHandlers = {};

class Services final : public VoipServices {
 public:
  int enableTLS(Association& assoc, Transaction& transaction, const Element& tls) const override {
    return pjsip::enableTLS(assoc, transaction, tls);
  }

  int disableTLS(Association& assoc, Transaction& transaction, const Element& tls) const override {
    return pjsip::disableTLS(assoc, transaction, tls);
  }

  int setSRTP(Association& assoc, Transaction& transaction, const Element& srtp) const override {
    return pjsip::setSRTP(assoc, transaction, srtp);
  }

  int updateTurnCredentials(Association& assoc, Transaction& transaction, const Element& turn) const override {
    return pjsip::updateTurnCredentials(assoc, transaction, turn);
  }

  void listFeatures(Association& assoc, Transaction& transaction, const Element& list) const override {
    pjsip::listFeatures(assoc, transaction, list);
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
