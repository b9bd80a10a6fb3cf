#include "support/sip_account_test.hpp"

namespace pal::test {
namespace {

// Begins with the established call "c" on the transaction "call".
class VoipCallMedia : public SipAccountTest {
 protected:
  VoipCallMedia() { establish(); }

  void establish(std::string_view more = "") {
    given(R"({"domain":{"domainName":"pbx.example","recordingNumber":"700"}})");
    call("call", "makeCall", R"({"destinationUri":"202"})");
    callEvent("c", 0, "CONFIRMED", more);
    takeProgress("call");
    takeCalls();
  }

  void callEvent(std::string_view call_id, int index, std::string_view state, std::string_view more = "") {
    sip("CallStateEvent", concat(R"({"acc_uri":"sip:ann@pbx.example","role":"UAC","media_status":"ACTIVE","call_id":")",
                                 call_id, R"(","id":)", index, R"(,"state":")", state, '"', more, '}'));
  }

  void recordByInfo() {
    call("r", "startRecordingCall", R"({"callID":"c","useSipInfoRequest":"true"})");
    sip("RecordingActiveEvent", R"({"call_id":"c","current_transaction":{"status":"200","status_text":"OK"}})");
    EXPECT_EQ(resultOf("r"), "SUCCESS");
    EXPECT_THAT(takeProgress("r"), ElementsAre("RecordingActive"));
  }
};

TEST_F(VoipCallMedia, AThreeWayRecordingEndsWithTheRecordedCall) {
  call("r", "startRecordingCall", R"({"callID":"c","codecs":"opus"})");
  EXPECT_THAT(argumentOf("intend"), Is(R"({"call_id":"c","conference":"1"})"));
  EXPECT_THAT(argumentOf("make_call"), Is(R"({"dst_uri":"sip:700@pbx.example","conference":"1","codecs":"opus"})"));
  callEvent("rec", 1, "EARLY");
  callEvent("rec", 1, "CONFIRMED");
  EXPECT_EQ(resultOf("r"), "SUCCESS");

  returns("pjsip.hangup", {-9});
  call("s", "stopRecordingCall", R"({"callID":"c"})");
  EXPECT_EQ(resultOf("s"), "E9: Failure 9");

  callEvent("c", 0, "DISCONNECTED");
  EXPECT_THAT(argumentOf("hangup"), Is(R"({"call_id":"rec","code":"200","reason":"Recorded call cleared"})"));
  callEvent("rec", 1, "DISCONNECTED", R"(,"last_status_text":"OK")");
  EXPECT_THAT(takeProgress("r"), ElementsAre("RecordingActive", "RecordingStopped"));
  EXPECT_THAT(lastReport("r", "RecordingStopped"),
              Is(R"({"cause":"Recorded call cleared","stack":"VOIP","callID":"c"})"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipCallMedia, AThreeWayRecordingCanFailToStart) {
  call("r", "startRecordingCall", R"({"callID":"c"})");
  cancel("r");
  EXPECT_THAT(argumentOf("hangup"), Is(R"({"id":"1","code":"200","reason":"End recording"})"));
  callEvent("rec", 1, "DISCONNECTED", R"(,"reason_text":"Busy Here")");
  EXPECT_EQ(resultOf("r"), "FAILED");
  EXPECT_THAT(answerOf("r"), Is(R"({"cause":"Busy Here","stack":"VOIP"})"));

  call("r", "startRecordingCall", R"({"callID":"c"})");
  callEvent("rec2", 2, "NULL", R"(,"last_status":"500")");
  EXPECT_EQ(resultOf("r"), "FAILED");

  begin({.without = {"pjsip.intend"}});
  call("r", "startRecordingCall", R"({"callID":"c"})");
  EXPECT_EQ(resultOf("r"), "No recording number [ENOSYS]");
  establish();
  call("r", "startRecordingCall", R"({"callID":"c"})");
  EXPECT_EQ(resultOf("r"), "Function not implemented [ENOSYS]");
  EXPECT_THAT(takeCalls(), IsEmpty());
}

// A three-way recording is known by the call that it records, not by its own call to the recording number.
TEST_F(VoipCallMedia, ACallsClearingStopsItsOwnRecordingsAlone) {
  call("call2", "makeCall", R"({"destinationUri":"203"})");
  callEvent("d", 1, "CONFIRMED");
  call("r1", "startRecordingCall", R"({"callID":"c"})");
  callEvent("rec1", 2, "CONFIRMED");
  call("r2", "startRecordingCall", R"({"callID":"d"})");
  callEvent("rec2", 3, "CONFIRMED");
  call("r3", "startRecordingCall", R"({"callID":"d","useSipInfoRequest":"true"})");
  sip("RecordingActiveEvent", R"({"call_id":"d","current_transaction":{"status":"200"}})");
  EXPECT_EQ(resultOf("r3"), "SUCCESS");

  callEvent("d", 1, "DISCONNECTED");
  EXPECT_THAT(sent("hangup", "call_id"), ElementsAre("rec2"));
  EXPECT_THAT(sent("sip_request", "Record"), ElementsAre("on", "off"));
  EXPECT_THAT(log(), Not(HasSubstr("callid mismatch")));

  call("s", "stopRecordingCall", R"({"callID":"c"})");
  EXPECT_THAT(sent("hangup", "call_id"), ElementsAre("rec2", "rec1"));
  EXPECT_THAT(log(), HasSubstr("stopRecordingCall: r2 callid mismatch d c"));
}

TEST_F(VoipCallMedia, TheServersRecordingFollowsAReplacementAndARefusedStopCanBeRepeated) {
  recordByInfo();
  EXPECT_THAT(argumentOf("sip_request"), Is(R"({"request_method":"INFO","call_id":"c","Record":"on"})"));
  sip("ReplacedCallEvent",
      R"({"replaced_call":{"call_id":"c"},"new_call":{"call_id":"n","acc_uri":"sip:ann@pbx.example"}})");
  callEvent("c", 0, "DISCONNECTED");

  returns("pjsip.sip_request", {-9});
  call("s", "stopRecordingCall", R"({"callID":"c"})");
  EXPECT_EQ(resultOf("s"), "E9: Failure 9");
  advance(1min);
  call("s", "stopRecordingCall", R"({"callID":"c"})");
  EXPECT_EQ(resultOf("s"), "0");
  sip("RecordingStoppedEvent", R"({"call_id":"n"})");
  EXPECT_THAT(lastReport("r", "RecordingStopped"), Is(R"({"cause":"Recording stopped","stack":"VOIP","callID":"n"})"));
  cancel("r");
  EXPECT_THAT(sent("sip_request", "call_id"), ElementsAre("c", "n", "n"));
}

TEST_F(VoipCallMedia, TheClearingStopsTheServersRecordingOnceWhateverTheUserAgentSays) {
  for (const int code : {0, -2, -9}) {
    begin();
    establish();
    recordByInfo();
    returns("pjsip.sip_request", {code});
    callEvent("c", 0, "DISCONNECTED");
    EXPECT_THAT(takeProgress("r"), ElementsAre("RecordingStopped")) << code;
    EXPECT_THAT(lastReport("r", "RecordingStopped"), Has(R"({"cause":"Recorded call cleared"})"));
    advance(35s);
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(VoipCallMedia, StoppingTheRecordingOfACallThatIsGoneSucceeds) {
  recordByInfo();
  returns("pjsip.sip_request", {-2});
  call("s", "stopRecordingCall", R"({"callID":"c"})");
  EXPECT_EQ(resultOf("s"), "0");
  cancel("r");
  EXPECT_THAT(takeProgress("r"), ElementsAre("RecordingStopped"));
  EXPECT_THAT(sent("sip_request", "Record"), ElementsAre("on", "off"));
}

TEST_F(VoipCallMedia, UnansweredInfoRequestsEnd) {
  call("s", "stopRecordingCall", R"({"callID":"c","useSipInfoRequest":"1"})");
  EXPECT_EQ(resultOf("s"), "0");
  call("r", "startRecordingCall", R"({"callID":"c","useSipInfoRequest":"1"})");
  advance(35s);
  EXPECT_EQ(resultOf("r"), "TIMEOUT");
  EXPECT_THAT(sent("sip_request", "Record"), ElementsAre("off", "on"));
  EXPECT_THAT(live(), ElementsAre("call"));
}

TEST_F(VoipCallMedia, EachVideoChangeIsOneReinvite) {
  for (const auto& [method, video] : {
           std::pair{"transmitCallVideo",
                     R"("transmitVideo":{"stream":"2","inputVideoDevice":"cam","inputOrientation":"90"})"},
           {"startDesktopSharing",
            R"("transmitVideo":{"stream":"2","desktopSharing":{"captureWindow":"w"},"inputOrientation":"90"})"},
           {"pauseCallVideo", R"("pauseVideo":{"stream":"2"})"},
           {"stopDesktopSharing", R"("pauseVideo":{"stream":"2","desktopSharing":""})"},
           {"rotateCallVideoInput", R"("rotateVideoInput":{"stream":"2","inputOrientation":"90"})"},
       }) {
    call(method, method,
         R"({"callID":"c","mediaId":"2","inputOrientation":"90","inputVideoDevice":"cam","captureWindow":"w"})");
    EXPECT_EQ(resultOf(method), "0");
    EXPECT_THAT(argumentOf("reinvite"), Is(concat(R"({"call_id":"c",)", video, '}')));
  }
  call("v", "rotateCallVideoInput", R"({"callID":"c"})");
  EXPECT_EQ(resultOf("v"), "MANDATORY_PARAMETER_MISSING");
  setActive("pjsip", false);
  call("v", "pauseCallVideo", R"({"stack":"VOIP","callID":"c"})");
  EXPECT_EQ(resultOf("v"), "INACTIVE_SIP");
}

TEST_F(VoipCallMedia, AVideoStartInProgressWaitsForItsOutcome) {
  callEvent("c", 0, "CONFIRMED", R"(,"collabSession":"SECRET")");
  returns("pjsip.reinvite", {115, 115, 115});
  for (const auto* id : {"good", "bad", "silent"}) call(id, "transmitCallVideo", R"({"callID":"c","mediaId":"2"})");
  EXPECT_THAT(argumentOf("reinvite"), Is(R"({"call_id":"c","transmitVideo":{"stream":"1"}})"));
  sip("transmitVideoResponse", "{}", "good");
  sip("transmitVideoResponse", R"({"result":"488 Not Acceptable"})", "bad");
  advance(1min);
  EXPECT_THAT((Texts{resultOf("good"), resultOf("bad"), resultOf("silent")}),
              ElementsAre("0", "488 Not Acceptable", "TIMEOUT"));
}

TEST_F(VoipCallMedia, AConferenceIsToldWhatItsCallSends) {
  begin({});
  given(R"({"server":{"sipProxy":"proxy.example","restServerUrl":"https://pbx.example/rest"}})");
  establish(R"(,"collabSession":"SECRET","rem_aud_cnt":"0")");
  for (int i = 0; i < 2; ++i) {
    callEvent("c", 0, "CONFIRMED", R"(,"rem_aud_cnt":"0","rem_sdp_vid_cnt":"1","media_cnt":"2")");
  }
  EXPECT_THAT(takeRequests(), ElementsAre("PUT collaboration/video?videoInfo=VIDEO"));

  returns("pjsip.reinvite", {115});
  call("share", "startDesktopSharing", R"({"callID":"c"})");
  call("rotate", "rotateCallVideoInput", R"({"callID":"c","inputOrientation":"90"})");
  EXPECT_THAT(takeRequests(), IsEmpty());
  sip("transmitVideoResponse", R"({"result":"SUCCESS"})", "share");
  call("stop", "stopDesktopSharing", R"({"callID":"c"})");
  EXPECT_THAT(takeRequests(),
              ElementsAre("PUT collaboration/video?videoInfo=SCREEN", "PUT collaboration/video?videoInfo=NONE"));
}

TEST_F(VoipCallMedia, TheCallsOwnTransactionHearsOfDigitsZrtpAndHandover) {
  sip("ReceivedDTMFEvent", R"({"call_id":"other","digits":"4"})", "call");
  sip("ReceivedDTMFEvent", R"({"call_id":"c","digits":"5"})");
  sip("zrtpCheckSASEvent", R"({"call_id":"c","acc_uri":"sip:ann@pbx.example","zrtpSAS":{"sas":"ab12"}})");
  deliver("vexlor", "VexlorCallState", R"({"callID":"c","event":"HO_ACTION_CALL_HANDOVER_GSM"})");
  EXPECT_THAT(takeProgress("call"), ElementsAre("DigitsReceived", "CheckSAS", "HO_ACTION_CALL_HANDOVER_GSM"));
  EXPECT_THAT(lastReport("call", "DigitsReceived"),
              Is(R"({"callID":"c","deviceID":"sip:ann@pbx.example","digits":"5"})"));
  EXPECT_THAT(lastReport("call", "CheckSAS"), Has(R"({"callID":"c","zrtpSAS":{"sas":"ab12"},"stack":"VOIP"})"));
  EXPECT_THAT(lastReport("call", "HO_ACTION_CALL_HANDOVER_GSM"), Has(R"({"VexlorCallState":{"callID":"c"}})"));
  EXPECT_THAT(argumentOf("intend"), Is(R"({"call_id":"c","intent":"handover"})"));
}

TEST_F(VoipCallMedia, TheCallMonitorHearsOfDevicesAndStatistics) {
  call("m", "monitorCalls", R"({"monitorUri":"ann@pbx.example"})");
  sip("DeviceAudioChangeEvent", R"({"added":"headset"})");
  EXPECT_EQ(argumentOf("get_audio").getName(), "device");
  sip("getDeviceAudioResponse", R"({"output":"headset"})", "m");
  deliver("vexlor", "VexlorStatistics", R"({"loss":"2"})");
  EXPECT_THAT(takeProgress("m"), ElementsAre("DeviceAudioChange", "DeviceAudioUpdate", "VEXLOR_STATISTICS"));
  EXPECT_THAT(lastReport("m", "VEXLOR_STATISTICS"), Is(R"({"loss":"2","stack":"VOIP"})"));
}

}  // namespace
}  // namespace pal::test
