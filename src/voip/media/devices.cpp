/*
 * Passes device settings between the host's requests and the user agent, and reports device
 * changes. Setters finish with the outcome of their request. Getters only send theirs and stay
 * open under a timer, until the settings arrive through the matching response handler. The same
 * response handlers also serve the change events, which ask for fresh settings, and the
 * transaction's method tells the two uses apart.
 */
#include "voip/media/devices.hpp"

#include "voip/account/account.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// This code alone does not prove that video is lacking; videoErrmsg looks at the error text as
// well.
constexpr int kNoVideo = -40;
constexpr auto kAudioAnswerWait = 15'000ms;
constexpr auto kVideoRequestWait = 5000ms;
constexpr auto kVideoAnswerWait = 1000ms;
constexpr auto kLinger = 1000ms;

// Ends a query, refused or answered, and keeps its transaction for another second. The setters
// finish without this.
int endQuery(Association& assoc, Transaction& transaction, const ResultCode& code, const Element& answer = {}) {
  linger(transaction, kLinger);
  return finish(assoc, transaction, code, answer);
}

// Settings come as the answer to a query, or to a monitor that asked for them after a change.
int takeSettings(Association& assoc, Transaction& transaction, const Element& settings, std::string_view query,
                 std::string_view update) {
  // For a transaction whose method is "getDeviceAudio" the audio settings are the final answer. To
  // another transaction they are a "DeviceAudioUpdate", after which it goes on.
  if (transaction.method == query) return endQuery(assoc, transaction, 0, settings.cloneElement("answer"));
  return progress(assoc, transaction, update, settings.cloneElement("information"));
}

int reportChange(Association& assoc, Transaction& transaction, const Element& event, SipPrimitive query,
                 std::string_view change) {
  // The outcome of this request is not looked at, since the change is reported either way. If
  // settings come back, they follow as a separate update through takeSettings.
  perform(assoc, transaction, query, newParameter("device"));
  return progress(assoc, transaction, change, event.cloneElement("information"));
}

Element previewAnswer(int window_id) {
  const auto window = newElement("previewWindow", {newElement("id", window_id), newElement("hidden", "FALSE")});
  return newAnswer({newElement("videoWindows", {window})});
}

}  // namespace

int setDeviceAudio(Association& assoc, Transaction& transaction, const Element& parameters) {
  // Stored on the association before the account is checked, so the choice is kept even if this
  // request then fails.
  assoc.replaceChild(parameters.getChild("muteDisconnectTone"));
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;
  return finishWithOutcome(assoc, transaction, perform(assoc, transaction, SipPrimitive::set_audio, parameters));
}

int getDeviceAudio(Association& assoc, Transaction& transaction, const Element& parameters) {
  // The timer starts before the request and covers both the request and the wait for the settings.
  // Only a refusal ends the query here.
  transaction.restartTimer(kAudioAnswerWait);
  const int code = perform(assoc, transaction, SipPrimitive::get_audio, parameters);
  return code < 0 ? endQuery(assoc, transaction, errmsg(assoc, transaction, code)) : code;
}

int setDeviceVideo(Association& assoc, Transaction& transaction, const Element& parameters) {
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;
  const int code = perform(assoc, transaction, SipPrimitive::set_video, parameters);
  if (code < 0) return finish(assoc, transaction, videoErrmsg(assoc, transaction, code));
  const bool previews = containsTrue(parameters.getChildText("showPreview"));
  // A code that is not negative serves as the id of the preview window: with showPreview true, a
  // result of 7 is answered as window 7, not hidden. Without a preview the answer is empty.
  return finish(assoc, transaction, 0, previews ? previewAnswer(code) : Element());
}

int getDeviceVideo(Association& assoc, Transaction& transaction, const Element& parameters) {
  transaction.restartTimer(kVideoRequestWait);
  const int code = perform(assoc, transaction, SipPrimitive::get_video, parameters);
  if (code < 0) return endQuery(assoc, transaction, videoErrmsg(assoc, transaction, code));
  // The first timer allowed 5 seconds for the request itself. Once that is accepted, the settings
  // have 1 second from now to arrive.
  transaction.restartTimer(kVideoAnswerWait);
  return code;
}

int getDeviceAudioResponse(Association& assoc, Transaction& transaction, const Element& settings) {
  return takeSettings(assoc, transaction, settings, "getDeviceAudio", "DeviceAudioUpdate");
}

int getDeviceVideoResponse(Association& assoc, Transaction& transaction, const Element& settings) {
  return takeSettings(assoc, transaction, settings, "getDeviceVideo", "DeviceVideoUpdate");
}

int DeviceAudioChangeEvent(Association& assoc, Transaction& transaction, const Element& event) {
  return reportChange(assoc, transaction, event, SipPrimitive::get_audio, "DeviceAudioChange");
}

int DeviceAudioLevelEvent(Association& assoc, Transaction& transaction, const Element& event) {
  return progress(assoc, transaction, "DeviceAudioLevel", event.cloneElement("information"));
}

int DeviceVideoChangeEvent(Association& assoc, Transaction& transaction, const Element& event) {
  return reportChange(assoc, transaction, event, SipPrimitive::get_video, "DeviceVideoChange");
}

std::string videoErrmsg(const Association& assoc, const Transaction& transaction, int code) {
  auto text = errmsg(assoc, transaction, code);
  // Both signs are needed: the same code with another text, or that text with another code, keeps
  // its ordinary message.
  return code == kNoVideo && contains(text, "EMSGSIZE") ? std::string(kNotImplemented) : text;
}

}  // namespace pal::pjsip
