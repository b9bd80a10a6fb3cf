/*
 * Binds the names of requests and events to the functions that carry them out, and lends some of
 * the stack's functions to other code through an interface. table() gives the two name tables, and
 * services() gives an object whose virtual methods forward to this namespace. The state of a call
 * or an account is not kept here: a function gets what it works on as the association, the
 * transaction and an element. Both results are references that stay valid until the program ends.
 */
#include "voip/stack.hpp"

#include <array>

#include "voip/account/account.hpp"
#include "voip/account/background.hpp"
#include "voip/account/call_monitor.hpp"
#include "voip/account/features.hpp"
#include "voip/account/incoming_call.hpp"
#include "voip/account/registration.hpp"
#include "voip/calls/answering.hpp"
#include "voip/calls/call_commands.hpp"
#include "voip/calls/call_state_machine.hpp"
#include "voip/calls/hold.hpp"
#include "voip/calls/local_conference.hpp"
#include "voip/calls/media_news.hpp"
#include "voip/calls/outgoing_call.hpp"
#include "voip/calls/pickup_call.hpp"
#include "voip/calls/progress_tone.hpp"
#include "voip/calls/transfer.hpp"
#include "voip/media/devices.hpp"
#include "voip/media/dtmf.hpp"
#include "voip/media/handover.hpp"
#include "voip/media/recording.hpp"
#include "voip/media/ringing.hpp"
#include "voip/media/video.hpp"
#include "voip/media/zrtp.hpp"
#include "voip/subscriptions/feature_monitor.hpp"
#include "voip/subscriptions/presence_monitor.hpp"
#include "voip/subscriptions/subscriptions.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// Every function here fits the one signature of NamedHandler, so a request is added with one line,
// and std::to_array takes the length from the list. Separate entries may share their working code:
// monitorFeature and monitorNightMode both end in watchFeature, the second with its feature name
// fixed. The string is what a request is found by, so renaming a function must leave it as it is.
constexpr auto kOperations = std::to_array<NamedHandler>({
    {"monitorCalls", monitorCalls},
    {"modifyMonitor", modifyMonitor},
    {"stopMonitor", stopMonitor},
    {"checkNetworkChange", checkNetworkChange},
    {"prepareBackground", prepareBackground},

    {"makeCall", makeCall},
    {"acknowledgeCall", acknowledgeCall},
    {"answerCall", answerCall},
    {"adoptCall", adoptCall},
    {"pickupCall", pickupCall},
    {"deflectCall", deflectCall},
    {"cancelCall", cancelCall},
    {"clearCall", clearCall},
    {"muteCall", muteCall},
    {"holdCall", holdCall},
    {"retrieveCall", retrieveCall},
    {"alternateCall", alternateCall},
    {"reconnectCall", reconnectCall},
    {"consultationCall", consultationCall},
    {"transferCall", transferCall},
    {"acceptTransfer", acceptTransfer},
    {"conferenceCall", conferenceCall},

    {"startRinging", startRinging},
    {"stopRinging", stopRinging},
    {"generateDigits", generateDigits},
    {"setDeviceAudio", setDeviceAudio},
    {"getDeviceAudio", getDeviceAudio},
    {"setDeviceVideo", setDeviceVideo},
    {"getDeviceVideo", getDeviceVideo},
    {"transmitCallVideo", transmitCallVideo},
    {"pauseCallVideo", pauseCallVideo},
    {"rotateCallVideoInput", rotateCallVideoInput},
    {"startDesktopSharing", startDesktopSharing},
    {"stopDesktopSharing", stopDesktopSharing},
    {"startRecordingCall", startRecordingCall},
    {"stopRecordingCall", stopRecordingCall},
    {"enableZRTP", enableZRTP},
    {"disableZRTP", disableZRTP},
    {"confirmZRTP", confirmZRTP},
    {"propagateNetworkAvailability", propagateNetworkAvailability},

    {"monitorPresence", monitorPresence},
    {"modifyPresenceMonitor", modifyPresenceMonitor},
    {"refreshPresence", refreshPresence},
    {"stopPresenceMonitor", stopPresenceMonitor},
    {"monitorFeature", monitorFeature},
    {"monitorNightMode", monitorNightMode},
    {"stopFeatureMonitor", stopFeatureMonitor},
});

// A name may differ from its function here: CallStateEvent, CallMediaStateEvent and
// DelayWarningEvent reach forwardCallEvent, and RecordingActiveEvent and RecordingStoppedEvent
// reach RecordingInfoEvent, so these two can tell their events apart only by the arguments. A
// feature monitor's FeatureEvent is not listed, because subscribeFeature sets it as on_event on
// the monitor's own transaction.
constexpr auto kHandlers = std::to_array<NamedHandler>({
    {"RegistrationEvent", RegistrationEvent},
    {"IncomingCallEvent", IncomingCallEvent},
    {"ReplacedCallEvent", ReplacedCallEvent},
    {"CallStateEvent", forwardCallEvent},
    {"CallMediaStateEvent", forwardCallEvent},
    {"DelayWarningEvent", forwardCallEvent},
    {"TransferStatusEvent", TransferStatusEvent},
    {"RingbackMonitorEvent", RingbackMonitorEvent},
    {"CallMediaEvent", CallMediaEvent},
    {"CallMediaStatisticsEvent", CallMediaStatisticsEvent},
    {"HeadsetInputEvent", HeadsetInputEvent},

    {"ReceivedDTMFEvent", ReceivedDTMFEvent},
    {"getDeviceAudioResponse", getDeviceAudioResponse},
    {"getDeviceVideoResponse", getDeviceVideoResponse},
    {"DeviceAudioChangeEvent", DeviceAudioChangeEvent},
    {"DeviceAudioLevelEvent", DeviceAudioLevelEvent},
    {"DeviceVideoChangeEvent", DeviceVideoChangeEvent},
    {"transmitVideoResponse", transmitVideoResponse},
    {"RecordingActiveEvent", RecordingInfoEvent},
    {"RecordingStoppedEvent", RecordingInfoEvent},
    {"zrtpCheckSASEvent", zrtpCheckSASEvent},
    {"zrtpPersistentData", zrtpPersistentData},
    {"VexlorCallState", VexlorCallState},
    {"VexlorStatistics", VexlorStatistics},

    {"SubscriptionEvent", SubscriptionEvent},
});

// Adds no data members and has only const methods, so the single instance from services() serves
// any number of associations.
class Services final : public VoipServices {
 public:
  int enableTLS(Association& assoc, Transaction& transaction, const Element& tls) const override {
    // The qualifier is needed: inside the class the bare name finds this method first, which has
    // the same parameters, and it would call itself without end. The same holds for the methods
    // below.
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

  // Gives the text for a code alone. The results in report.cpp use the other overload, which takes
  // the transaction too.
  std::string errmsg(const Association& assoc, int code) const override { return pjsip::errmsg(assoc, code); }

  int CallInfoEvent(Association& assoc, Transaction& transaction, const Element& answer) const override {
    return pjsip::CallInfoEvent(assoc, transaction, answer);
  }
};

}  // namespace

const StackTable& table() {
  // A compile-time constant, so a caller that runs during start-up cannot find it half built.
  static constexpr StackTable kTable{.operations = kOperations, .handlers = kHandlers};
  return kTable;
}

const VoipServices& services() {
  // Built on the first call. If several threads come at once, the language lets one build it while
  // the others wait.
  static const Services kServices;
  return kServices;
}

}  // namespace pal::pjsip
