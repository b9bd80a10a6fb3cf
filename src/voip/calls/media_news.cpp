/*
 * Adds media details to call reports and handles the user agent's media and headset events. The
 * append functions copy values from an event into a report that the caller owns. The handlers
 * return 0 for an event that does not concern their transaction and 1 once they have taken it. Two
 * of them report progress, whereas `CallMediaEvent` merely asks the user agent for the call's
 * state when the video windows have changed.
 */
#include "voip/calls/media_news.hpp"

#include <algorithm>
#include <array>

#include "voip/account/call_monitor.hpp"
#include "voip/calls/call_news.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr auto kStatistics = std::to_array<std::string_view>(
    {"audioTxStatistics", "audioRxStatistics", "videoTxStatistics", "videoRxStatistics"});

// The media events after which the video windows of the last report are out of date.
constexpr auto kWindowChanges =
    std::to_array<std::string_view>({"FMT_CHANGED", "ORIENT_CHANGED", "WND_CLOSING", "WND_CLOSED", "WND_RESIZED"});

// A stream count of 0 says nothing while an offer of this side is still open, or when no video was offered at all.
bool remoteHasRejectedVideo(const Element& event) {
  const auto state = viewOf(event, "state");
  const auto media_cnt = viewOf(event, "media_cnt");
  if (startsWith(state, "CA") || startsWith(state, "EA") || media_cnt == "0" || media_cnt == "1") return false;

  const CurrentTransaction current(event);
  const bool own_offer =
      (startsWith(current.method, "INV") || startsWith(current.method, "UPD")) && current.role == kUac;
  // An offer from the other side needs no further test. For an own INVITE or UPDATE a final status
  // must be there: at 100 the count of 0 is ignored, at 200 it means that video was rejected.
  return !own_offer || (current.status >= 200 && current.status < 700);
}

void appendVideoRemote(const Association& assoc, const Element& event, const Element& information) {
  const auto streams = viewOf(event, "rem_sdp_vid_cnt");
  // Other counts are passed on as they are; just a "0" needs the check, and without a rejection
  // `videoRemote` is left out.
  if (streams == "0") {
    const bool rejected = remoteHasRejectedVideo(event);
    assoc.debug("remoteHasRejectedVideo: ", booleanText(rejected));
    if (!rejected) return;
  }
  information.appendText("videoRemote", streams);
}

void appendStatistics(const Element& event, const Element& information) {
  // The received audio statistics decide for all four: without them the other three are not copied
  // either.
  if (!event.hasChild("audioRxStatistics")) return;
  for (const auto& child : event.children()) {
    if (std::ranges::count(kStatistics, child.getName()) > 0) information.appendChild(child);
  }
}

}  // namespace

void appendVideoViews(const Element& event, const Element& report) {
  // The decoder's format describes the windows, so it is left out when the event has none. Width
  // and height are written as a pair or not at all, while the frame rate does not depend on them.
  if (report.appendChild(event.getChild("videoWindows"))) {
    const auto width = viewOf(event, "video_decoder_frame_width");
    const auto height = viewOf(event, "video_decoder_frame_height");
    if (width && height) {
      report.appendText("videoDecoderFrameWidth", width);
      report.appendText("videoDecoderFrameHeight", height);
    }
    report.appendText("videoDecoderFrameRate", viewOf(event, "video_decoder_frame_rate"));
  }
  // Local sources are added whether or not there are windows.
  report.appendChild(event.getChild("localSources"));
}

void appendStreamDetails(const Association& assoc, const Element& event, const Element& information) {
  appendVideoRemote(assoc, event, information);
  information.appendText("averageRxLeveldB", viewOf(event, "average_rxlevel"));
  information.appendText("averageTxLeveldB", viewOf(event, "average_txlevel"));
  information.appendText("audioRxPayload", viewOf(event, "audio_rxpayload"));
  information.appendText("audioTxPayload", viewOf(event, "audio_txpayload"));
  appendStatistics(event, information);
  information.appendText("videoRxPayload", viewOf(event, "video_rxpayload"));
  information.appendText("videoTxPayload", viewOf(event, "video_txpayload"));
}

int CallMediaEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto call_id = viewOf(event, "call_id");
  if (!followsCall(transaction, call_id)) return 0;
  if (std::ranges::count(kWindowChanges, event.getChild("event").textView()) > 0) {
    // The event itself is not passed on to the client. The outcome of this request is ignored, and
    // the event counts as taken either way.
    perform(assoc, transaction, SipPrimitive::feedback_call_state, callArgument(call_id));
  }
  return 1;
}

int CallMediaStatisticsEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto call_id = viewOf(event, "call_id");
  if (!followsCall(transaction, call_id)) return 0;
  const auto information = newInformation({newElement("callID", *call_id)});
  // The children are passed on under their own names, so a new statistic needs no change here. The
  // two ids are left out because `callID` already names the call.
  for (const auto& child : event.children()) {
    if (child.getName() != "id" && child.getName() != "call_id") information.appendChild(child);
  }
  progress(assoc, transaction, "CallMediaStatistics", withStack(information));
  return 1;
}

int HeadsetInputEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto call_id = viewOf(event, "call_id");
  if (!call_id) return 0;

  Element information;
  // A monitor reports the transactions that have this call, leaving itself out. Another
  // transaction reports its own record, provided that it still has an event handler and follows
  // the call.
  if (isCallMonitor(transaction)) {
    information = newElement("Information");
    appendRelatedTransactions(assoc, transaction, event, information);
  } else if (transaction.on_event != nullptr && followsCall(transaction, call_id)) {
    // The record is cloned because the input is appended below. Without the copy, `userInput`
    // would stay in the call's record and turn up in later reports.
    information = transaction.answer.cloneElement("Information");
  } else {
    assoc.debug("HeadsetInputEvent: ", transaction.ID, " does not follow call ", call_id);
    return 0;
  }
  information.appendText("userInput", viewOf(event, "user_input"));
  progress(assoc, transaction, "HeadsetUserInput", withStack(information));
  return 1;
}

}  // namespace pal::pjsip
