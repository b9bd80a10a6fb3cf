/*
 * Gives a call argument its media options and, for calls in a server conference, the headers and
 * flags that conference needs. `apply_call_common_keys` copies a fixed list of options first; a
 * request with neither meeting token nor session key ends there. Otherwise the collaboration
 * header is added, and the association's settings decide between direct media and dropping a video
 * announcement. The copying has to come first, because that last step takes back something it
 * copied.
 */
#include "voip/calls/common_call_keys.hpp"

#include <algorithm>
#include <array>

#include "main/core/stacks.hpp"

namespace pal::pjsip {
namespace {

constexpr auto call_common_keys = std::to_array<std::string_view>(
    {"sipProxyUrl", "codecs", "mute", "announceVideo", "acceptIncomingVideo", "transmitVideo", "mediaLabel",
     "conferenceID", "meetingToken", "noInitialAudio", "rtpStatisticsInterval"});

constexpr auto kDirectMediaFlags = std::to_array<std::string_view>(
    {"enableICE", "enableSTUN", "enableTURN", "enableBUNDLE", "enableAVPF", "enableDTLS"});

constexpr auto kSimulcastLayers = std::to_array<std::string_view>({"HD", "MD", "LD"});

// Three things must hold: the association has a `directMedia` setting, it does not start as false,
// and a TURN server is provisioned. The server's URL is preferred to its host, and a value of four
// characters or fewer counts as none.
bool directMediaPossible(const Association& assoc) {
  const auto directMedia = assoc.getChildText("collaboration", "directMedia");
  const auto provisioning = assoc.getChild("provisioning");
  const auto turn_server = firstPresent(provisioning.getChildText(provisioningKey(assoc, "TURN_SERVER_URL")),
                                        provisioning.getChildText(provisioningKey(assoc, "TURN_SERVER_HOST")));
  return directMedia && !startsFalse(directMedia) && longerThan(turn_server, 4);
}

// SIMULCAST_HD_BITRATE becomes the child `bitrate` of the layer `hd`.
void apply_simulcast_params(const Element& provisioning, const Element& simulcast) {
  for (const auto& key : provisioning.children()) {
    const auto layer_and_setting = after(key.getName(), "SIMULCAST_").value_or("");
    const auto layer = before(layer_and_setting, "_");
    // The setting is the leading run of capitals, so a digit or a further underscore ends it:
    // SIMULCAST_LD_RATE2 becomes `rate` in the layer `ld`. Keys without the prefix yield an empty
    // setting and are skipped.
    const auto setting = leadingRun(after(layer_and_setting, "_").value_or(""), isUpper);
    if (setting.empty() || std::ranges::count(kSimulcastLayers, layer) == 0) continue;
    simulcast.ensureChild(toLower(layer)).appendText(toLower(setting), key.textView());
  }
}

void appendDirectMedia(const Association& assoc, const Element& call) {
  call.appendText("X-AC-Action", "direct-media");
  for (const auto flag : kDirectMediaFlags) call.appendText(flag, "true");
  // The HD bitrate alone decides whether provisioned layers are used. With keys for MD or LD but
  // none for the HD bitrate, plain "true" is sent and those keys have no effect.
  if (const auto provisioning = assoc.getChild("provisioning"); provisioning.hasChild("SIMULCAST_HD_BITRATE")) {
    apply_simulcast_params(provisioning, call.appendText("enableSIMULCAST", ""));
  } else {
    call.appendText("enableSIMULCAST", "true");
  }
}

void appendCollaborationHeader(const Association& assoc, const Element& parameters, const Element& call) {
  const auto meetingToken = parameters.getChildText("meetingToken");
  auto sessionKey = parameters.getChildText("sessionKey");
  // A key in the request wins, and the REST stack is asked only when there is none. If that yields
  // no key either, the token itself goes out in the other header.
  if (const auto* rest = stacks(assoc).rest; rest != nullptr && !sessionKey) {
    sessionKey = rest->getConferenceSessionKey(assoc, meetingToken);
  }
  if (sessionKey) {
    call.appendText("X-CollabSession", sessionKey);
  } else {
    call.appendText("X-CollabAuth", meetingToken);
  }
}

}  // namespace

void apply_call_common_keys(const Association& assoc, const Element& parameters, const Element& call) {
  call.appendCopies(parameters, call_common_keys);
  if (!parameters.hasAnyChild({"meetingToken", "sessionKey"})) return;

  appendCollaborationHeader(assoc, parameters, call);
  if (directMediaPossible(assoc)) {
    appendDirectMedia(assoc, call);
  } else if (!parameters.hasChild("transmitVideo") && call.removeChild("announceVideo")) {
    assoc.info("apply_call_common_keys: no announceVideo for a collaboration call without direct media");
  }
}

}  // namespace pal::pjsip
