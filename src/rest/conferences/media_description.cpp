/*
 * Tells the conference whether the client's audio is connected or muted, and whether its video
 * shows a camera, a screen or nothing. The state is derived from the members of the given media
 * element, and when they describe nothing, no request is sent. Lifting a mute takes two requests
 * in a row, the unblock and then the audio description. All requests leave through
 * sendDescription, which decides by the transaction's method name whether the server's answer
 * becomes its result.
 */
#include "rest/conferences/media_description.hpp"

#include "main/rest_core/collaboration.hpp"
#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kAudioStep = "describeConferenceAudio";
constexpr std::string_view kVideoStep = "describeConferenceVideo";

constexpr std::string_view kConnected = "CONNECTED";
constexpr std::string_view kMuted = "MUTED";
constexpr std::string_view kCamera = "VIDEO";
constexpr std::string_view kScreen = "SCREEN";
constexpr std::string_view kNoVideo = "NONE";

struct Unmuting {
  Text sessionKey;
};

bool hasFewerStreams(const Element& media, int count) {
  // A count that is absent or can't be read passes as sufficient: for a `count` of 2 the
  // comparison becomes 2 < 2, which is false.
  return parseSaturating(media.getChildText("media_cnt")).value_or(count) < count;
}

bool namesDesktop(std::string_view label) {
  constexpr std::string_view kRest = "esktop";
  // Tries the text behind each capital D, ignoring the case of the rest. "Dual DESKTOP" matches at
  // its second D, while "desktop 1" does not match because of its small d.
  for (auto rest = after(label, "D"); rest; rest = after(*rest, "D")) {
    if (equalsIgnoreCase(rest->substr(0, kRest.size()), kRest)) return true;
  }
  return false;
}

// Nothing when there is no audio to describe.
TextView audioInfoOf(const Element& media) {
  // An explicit mute is described whatever the stream count says.
  if (startsTrue(media.getChildText("mute"))) return kMuted;
  if (hasFewerStreams(media, 1)) return std::nullopt;
  return media.getChildText("localSources", "audioSource", "localState") == "MUTED" ? kMuted : kConnected;
}

// Nothing when there is no video to describe.
TextView videoInfoOf(const Element& media) {
  // A request's own members decide before the state of the call does. A paused video is described
  // as NONE, whereas a call with a `media_cnt` of 1 has no video stream and gives no description
  // at all.
  if (media.hasChild("pauseVideo")) return kNoVideo;
  if (media.hasChild("transmitVideo")) return media.hasChild("transmitVideo", "desktopSharing") ? kScreen : kCamera;
  if (hasFewerStreams(media, 2)) return std::nullopt;
  if (media.hasChild("localSources")) {
    const auto source = media.getChild("localSources", "videoSource");
    if (source.getChildText("localState") != "LIVE") return kNoVideo;
    return namesDesktop(source.getChild("mediaLabel").textView()) ? kScreen : kCamera;
  }
  const auto direction = media.getChildText("video_dir");
  return !direction || contains(direction, "ENCODING") ? kCamera : kNoVideo;
}

// The slot is one-shot, and one call may have several descriptions on their way.
int ignoreHttpErrors(Association&, Transaction& transaction, const Element&) {
  transaction.on_http_error = ignoreHttpErrors;
  return 0;
}

int sendDescription(Association& assoc, Transaction& transaction, std::string_view step, const Path& path,
                    TextView key) {
  const auto request = collab_rest_request(assoc, Method::Put, path, key);
  const bool answers = transaction.method == step;
  // On another operation's transaction the description must neither fail nor finish that
  // operation, so HTTP errors are swallowed and the response is ignored.
  transaction.on_http_error = answers ? nullptr : ignoreHttpErrors;
  transaction.on_response = ignore;
  return answers ? sendPlain(assoc, transaction, request, answerChange) : submit(assoc, transaction, request);
}

int sendAudioInfo(Association& assoc, Transaction& transaction, std::string_view info, TextView key) {
  return sendDescription(assoc, transaction, kAudioStep, Path("collaboration/audio").query("info", info), key);
}

int describeConferenceAudioActive(Association& assoc, Transaction& transaction, const Element&) {
  return sendAudioInfo(assoc, transaction, kConnected, transaction.fields<Unmuting>().sessionKey);
}

// A moderator may have muted the client too. Whether or not that block can be lifted, the description follows.
int unmute(Association& assoc, Transaction& transaction, const Text& key) {
  transaction.fields<Unmuting>().sessionKey = key;
  const int code = sendDescription(assoc, transaction, kAudioStep, Path("collaboration/participant/unblock"), key);
  // Set after the sending, because sendDescription fills both slots itself and would overwrite
  // them. The follow-up fills them anew, so this step does not repeat.
  transaction.on_response = describeConferenceAudioActive;
  transaction.on_http_error = describeConferenceAudioActive;
  return code;
}

}  // namespace

int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& media) {
  const auto key = media.getChildText("sessionKey");
  // Only a `mute` that is present and not true means unmuting. A call event without that member is
  // described by its streams.
  if (media.hasChild("mute") && !startsTrue(media.getChildText("mute"))) return unmute(assoc, transaction, key);
  const auto info = audioInfoOf(media);
  return info ? sendAudioInfo(assoc, transaction, *info, key) : 0;
}

int describeConferenceVideo(Association& assoc, Transaction& transaction, const Element& media) {
  const auto info = videoInfoOf(media);
  if (!info) return 0;
  const auto path = Path("collaboration/video").query("videoInfo", info);
  return sendDescription(assoc, transaction, kVideoStep, path, media.getChildText("sessionKey"));
}

}  // namespace pal::velmor_ostrel
