#include "voip/media/video.hpp"

#include <array>

#include "main/core/stacks.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/conference_media.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/media/devices.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr int kInProgress = 115;
constexpr auto kOutcomeWait = 60'000ms;
constexpr auto kLinger = 1000ms;

constexpr auto kEncodingKeys = std::to_array<std::string_view>(
    {"inputOrientation", "encodingWidth", "encodingHeight", "encodingFrames", "mediaLabel"});

// A re-INVITE, with the record of the call that it is for.
struct VideoChange {
  Element record;
  Element request;
};

// The stream of a call in a server conference is fixed.
Text selectConferenceVideoIdx(const Element& record, const Text& media_id) {
  return record.hasChild("collaboration", "sessionKey") ? "1" : media_id;
}

// `video` is the element that says what to change, still without its stream. Nothing after giving the result.
std::optional<VideoChange> prepareChange(Association& assoc, Transaction& transaction, const Element& parameters,
                                         const Element& video) {
  const auto call_id = parameters.getChildText("callID");
  if (!call_id || !voipActive(assoc)) {
    finish(assoc, transaction, call_id ? kInactiveSip : kMandatoryParameterMissing);
    return std::nullopt;
  }
  VideoChange change{.record = findCallInfo(assoc, call_id), .request = callArgument(call_id)};
  const auto addressed = change.request.appendChild(newElement(video.getName()));
  addressed.appendText("stream", selectConferenceVideoIdx(change.record, parameters.getChildText("mediaId")));
  addressed.appendChildrenOf(video);
  return change;
}

int endStart(Association& assoc, Transaction& transaction, const ResultCode& code) {
  linger(transaction, kLinger);
  return finish(assoc, transaction, code);
}

int completeStart(Association& assoc, Transaction& transaction, const VideoChange& change) {
  describeConferenceVideo(assoc, transaction, change.record, change.request);
  return endStart(assoc, transaction, 0);
}

int startVideo(Association& assoc, Transaction& transaction, const Element& parameters, const Element& source) {
  const auto video = newElement("transmitVideo", {source});
  video.appendCopies(parameters, kEncodingKeys);
  const auto change = prepareChange(assoc, transaction, parameters, video);
  if (!change) return 0;

  transaction.restartTimer(kOutcomeWait);
  const int code = perform(assoc, transaction, SipPrimitive::reinvite, change->request);
  if (code < 0) return endStart(assoc, transaction, videoErrmsg(assoc, transaction, code));
  if (code != kInProgress) return completeStart(assoc, transaction, *change);
  assoc.debug(transaction.method, ": in progress");
  transaction.fields<VideoChange>() = *change;
  return 0;
}

int changeAtOnce(Association& assoc, Transaction& transaction, const Element& parameters, const Element& video) {
  const auto change = prepareChange(assoc, transaction, parameters, video);
  if (!change) return 0;
  const int code = perform(assoc, transaction, SipPrimitive::reinvite, change->request);
  if (code < 0) return finish(assoc, transaction, videoErrmsg(assoc, transaction, code));
  if (video.getName() == "pauseVideo") describeConferenceVideo(assoc, transaction, change->record, change->request);
  return finish(assoc, transaction, 0);
}

}  // namespace

int transmitCallVideo(Association& assoc, Transaction& transaction, const Element& parameters) {
  return startVideo(assoc, transaction, parameters, parameters.getChild("inputVideoDevice"));
}

int pauseCallVideo(Association& assoc, Transaction& transaction, const Element& parameters) {
  return changeAtOnce(assoc, transaction, parameters, newElement("pauseVideo"));
}

int rotateCallVideoInput(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto orientation = parameters.getChild("inputOrientation");
  if (!orientation) return finish(assoc, transaction, kMandatoryParameterMissing);
  return changeAtOnce(assoc, transaction, parameters, newElement("rotateVideoInput", {orientation}));
}

int startDesktopSharing(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto sharing = newElement("desktopSharing");
  sharing.appendCopies(parameters, {"captureScreen", "captureWindow", "excludeWindow"});
  return startVideo(assoc, transaction, parameters, sharing);
}

int stopDesktopSharing(Association& assoc, Transaction& transaction, const Element& parameters) {
  return changeAtOnce(assoc, transaction, parameters, newElement("pauseVideo", {newElement("desktopSharing")}));
}

int transmitVideoResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto* pending = transaction.find<VideoChange>();
  if (pending == nullptr || transaction.reported) return 0;
  const auto outcome = response.getChildText("result");
  if (outcome && !contains(outcome, kSuccess)) return endStart(assoc, transaction, *outcome);
  return completeStart(assoc, transaction, *pending);
}

}  // namespace pal::pjsip
