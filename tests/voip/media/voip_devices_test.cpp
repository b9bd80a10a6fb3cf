#include "support/sip_account_test.hpp"

namespace pal::test {
namespace {

using VoipDevices = SipAccountTest;

TEST_F(VoipDevices, RingingNamesOnlyItsOwnCalls) {
  call("r", "startRinging", R"({"stack":"voip","callID":"c","playback":"speaker","duration":"1.5"})");
  EXPECT_THAT(argumentOf("tone"), Is(R"({"call_id":"c","tone":"ring","playback":"speaker","duration":"1500"})"));
  EXPECT_EQ(resultOf("r"), "0");

  returns("pjsip.tone", {0, -9});
  call("r", "startRinging", R"({"stack":"CSTA","callID":"c","duration":"-2"})");
  EXPECT_THAT(argumentOf("tone"), Is(R"({"tone":"ring"})"));
  EXPECT_EQ(resultOf("r"), "SUCCESS");
  call("r", "stopRinging", R"({"callID":"c","duration":"2"})");
  EXPECT_THAT(argumentOf("tone"), Is(R"({"call_id":"c","tone":"off"})"));
  EXPECT_EQ(resultOf("r"), "E9: Failure 9");
}

TEST_F(VoipDevices, DigitsGoOutOneByOne) {
  call("d", "generateDigits", R"({"callID":"c","digits":"1*#"})");
  advance(899ms);
  EXPECT_THAT(sent("dial_dtmf", "dst_uri"), ElementsAre("1", "*", "#"));
  EXPECT_THAT(lastReport("d", "DigitsGenerated"), Is(R"({"callID":"c","digits":"#","stack":"VOIP"})"));
  EXPECT_EQ(resultOf("d"), "pending");
  advance(1ms);
  EXPECT_EQ(resultOf("d"), "0");
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipDevices, ARefusalOrACancellationEndsTheDigits) {
  returns("pjsip.dial_dtmf", {0, -2});
  call("d", "generateDigits", R"({"callID":"c","digits":"123"})");
  advance(1s);
  EXPECT_EQ(resultOf("d"), "ENOENT: No such call identifier");
  call("e", "generateDigits", R"({"callID":"c","digits":"456"})");
  cancel("e");
  EXPECT_THAT(live(), IsEmpty());
  EXPECT_THAT(sent("dial_dtmf", "dst_uri"), ElementsAre("1", "2", "4"));
}

TEST_F(VoipDevices, QueriesAreAnsweredOrTimeOut) {
  call("a", "getDeviceAudio");
  call("v", "getDeviceVideo");
  advance(1s);
  EXPECT_EQ(resultOf("v"), "TIMEOUT");
  sip("getDeviceAudioResponse", R"({"volume":"7"})", "a");
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_THAT(answerOf("a"), Is(R"({"volume":"7"})"));
  advance(1s);
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipDevices, SettingsGoToTheUserAgent) {
  returns("pjsip.set_audio", {-9});
  call("a", "setDeviceAudio", R"({"muteDisconnectTone":"true"})");
  EXPECT_EQ(resultOf("a"), "E9: Failure 9");
  EXPECT_EQ(section("muteDisconnectTone").textView(), "true");

  returns("pjsip.set_video", {4});
  call("v", "setDeviceVideo", R"({"showPreview":"true"})");
  EXPECT_THAT(answerOf("v"), Is(R"({"videoWindows":{"previewWindow":{"id":"4","hidden":"FALSE"}}})"));
}

using VoipZrtp = SipAccountTest;

TEST_F(VoipZrtp, OnlyAChangedUseModifiesTheAccount) {
  call("z", "enableZRTP", R"({"cipher":"a"})");
  EXPECT_THAT(argumentOf("modifyAccount").getChild("zrtp"), Is(R"({"cipher":"a","use":"optional"})"));
  call("z", "enableZRTP", R"({"hash":"b"})");
  EXPECT_THAT(argumentOf("set_zrtp"), Is(R"({"cipher":"a","use":"optional","hash":"b"})"));
  call("z", "enableZRTP", R"({"zRecord":{"identifier":"SECRET"}})");
  EXPECT_THAT(argumentOf("set_zrtp"), Is(R"({"zRecord":{"identifier":"SECRET"},"use":"optional"})"));
  call("z", "disableZRTP");
  EXPECT_THAT(argumentOf("modifyAccount").getChild("zrtp"), Is(R"({"zRecord":{"identifier":"SECRET"},"use":"false"})"));
  EXPECT_EQ(resultOf("z"), "0");

  call("z", "confirmZRTP", R"({"callID":"c","zrtpSASconfirmed":"yes"})");
  EXPECT_THAT(argumentOf("set_zrtp"), Is(R"({"call_id":"c","sas_confirmed":"yes"})"));
}

TEST_F(VoipZrtp, WithoutEngineSupportTheSettingsAreOnlyStored) {
  begin({.without = {"pjsip.set_zrtp"}});
  play(R"({"call":"enableZRTP","id":"z"})");
  EXPECT_EQ(resultOf("z"), "0");
  EXPECT_THAT(section("security"), Is(R"({"zrtp":{"use":"optional"}})"));
  call("z", "confirmZRTP", R"({"callID":"c","zrtpSASconfirmed":"yes"})");
  EXPECT_EQ(resultOf("z"), "Function not implemented [ENOSYS]");
  EXPECT_THAT(takeCalls(), IsEmpty());
}

TEST_F(VoipZrtp, ChangedCacheRecordsAreStoredAndReportedOnce) {
  given(R"({"security":{"zrtp":{"use":"mandatory","own":"old","zRecord":{"identifier":"SECRET1","rs":"SECRET"}}}})");
  call("g", "getDeviceAudio");
  sip("zrtpPersistentData", R"({"zRecord":{"rs":"SECRET","identifier":"SECRET1"}})", "g");
  EXPECT_THAT(takeProgress("g"), IsEmpty());

  for (const auto* data :
       {R"({"use":"false","own":"x","zRecord":[{"identifier":"SECRET1"},{"identifier":"SECRET2"}]})",
        R"({"use":"false","own":"y","zRecord":[{"identifier":"SECRET2"},{"identifier":"SECRET1"}]})"}) {
    sip("zrtpPersistentData", data, "g");
    sip("zrtpPersistentData", data, "g");
    EXPECT_THAT(takeProgress("g"), ElementsAre("zrtpPersistentData"));
    EXPECT_THAT(lastReport("g", "zrtpPersistentData"), Is(data));
  }
  EXPECT_THAT(section("security").getChild("zrtp"),
              Is(R"({"use":"mandatory","own":"y","zRecord":[{"identifier":"SECRET2"},{"identifier":"SECRET1"}]})"));
}

using VoipHandover = SipAccountTest;

TEST_F(VoipHandover, EachNetworkGetsItsStatus) {
  returns("vexlor.wlan_update", {2, 7, -9});
  call("n", "propagateNetworkAvailability", R"({"wifi":{},"cable":{},"mobile":{},"wireless":{}})");
  EXPECT_THAT(answerOf("n"),
              Is(R"({"wifi":{"status":"OK"},"mobile":{"status":"NOTCONNECTED"},"wireless":{"status":"UNKNOWN"}})"));
  call("n", "propagateNetworkAvailability", R"({"mobile":{},"wifi":{}})");
  EXPECT_EQ(resultOf("n"), "E9: Failure 9");
  EXPECT_FALSE(answerOf("n"));
}

}  // namespace
}  // namespace pal::test
