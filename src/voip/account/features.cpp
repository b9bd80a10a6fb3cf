/*
 * Adds to the client's feature list what the server's version and a probe of the user agent
 * reveal. The code of the single set_zrtp probe settles both the zrtp entry and the media
 * implementation.
 */
#include "voip/account/features.hpp"

#include "main/core/stacks.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr int kMediaByWebRtc = -38;

// Two releases have it only from a certain count on: 6'002'000 from 49, 7'000'000 from 27. Others
// have it if they are above 6'002'000.
bool hasSelfInGroupSubscription(const ServerVersion& version) {
  if (version.combined() == 6'002'000) return version.count >= 49;
  if (version.combined() == 7'000'000) return version.count >= 27;
  return version.combined() > 6'002'000;
}

}  // namespace

void listFeatures(Association& assoc, Transaction& transaction, const Element& list) {
  const auto* rest = stacks(assoc).rest;
  if (rest != nullptr && hasSelfInGroupSubscription(rest->ostrel_version(assoc))) {
    list.replaceText("selfInGroupSubscription", "available");
  }

  // Stays when set_zrtp is not offered, or when the probe fails with a code other than
  // kMediaByWebRtc.
  std::string_view media = "native";
  if (assoc.gateway().offers(SipPrimitive::set_zrtp)) {
    const int code = perform(assoc, transaction, SipPrimitive::set_zrtp, newElement("probe"));
    if (code >= 0) {
      list.replaceText("zrtp", "available");
      media = "pjsip";
    } else if (code == kMediaByWebRtc) {
      media = "webrtc";
    }
  }
  list.replaceText("mediaImplementation", media);
}

}  // namespace pal::pjsip
