#include "support/voip_call_test.hpp"

namespace pal::test {
namespace {

constexpr auto kConnected = "PUT collaboration/audio?info=CONNECTED";
constexpr auto kMuted = "PUT collaboration/audio?info=MUTED";
constexpr auto kUnblock = "PUT collaboration/participant/unblock";
constexpr auto kCamera = "PUT collaboration/video?videoInfo=VIDEO";
constexpr auto kScreen = "PUT collaboration/video?videoInfo=SCREEN";
constexpr auto kNoVideo = "PUT collaboration/video?videoInfo=NONE";

class ConferenceVoipTest : public VoipCallTest {
 protected:
  /// The transaction "c" has the call "A" with a conference. `members` describe its media.
  void join(std::string_view members = R"("media_cnt":1)") {
    begin();
    call("c", "makeCall", R"({"destinationUri":"800","sessionKey":"SECRET-key"})");
    news("A", "CONFIRMED", concat(members, R"(,"media_status":"ACTIVE","collabSession":"SECRET-key")"),
         "CallMediaStateEvent");
  }

  /// The server replaces the call "A". Gives the calls that were hung up for it.
  Texts replaceCall() {
    news("B", "CONNECTING", R"("replaced_call":"A","role":"UAS")");
    Texts cleared;
    for (const auto& hangup : callsOf("pjsip.hangup")) {
      cleared.push_back(concat(hangup.argument.getChildText("call_id")));
    }
    return cleared;
  }
};

TEST_F(ConferenceVoipTest, ACallMovesIntoTheConferenceAndItsLocalLegsAreCleared) {
  establish();
  call("move", "conferenceCall", R"({"meetingToken":"SECRET-token","heldCalls":{"call":"A"}})");
  succeed(R"({"meetingDataId":7,"session":"SECRET-key"})");
  EXPECT_THAT(takeRequests(), ElementsAre("GET collaboration/auth?token=SECRET-token",
                                          "PUT collaboration/migrateCall?callId=A&skipLocalLeg=true"));
  succeed();
  EXPECT_EQ(resultOf("move"), "0");

  advance(9999ms);
  EXPECT_THAT(replaceCall(), ElementsAre("B", "A"));
  EXPECT_THAT(takeProgress("c"), IsEmpty());
  advance(1ms);
  EXPECT_THAT(live(), Not(Contains("move")));
}

TEST_F(ConferenceVoipTest, ALaterReplacementIsAnOrdinaryTransfer) {
  for (const bool cancelled : {false, true}) {
    begin();
    establish();
    call("move", "conferenceCall", R"({"sessionKey":"SECRET-key","heldCall":"A"})");
    if (cancelled) cancel("move");
    advance(10s);
    EXPECT_THAT(live(), Contains("move"));
    EXPECT_THAT(replaceCall(), IsEmpty());
    EXPECT_THAT(takeProgress("c"), ElementsAre("Transferred"));
  }
}

TEST_F(ConferenceVoipTest, NewStreamsAreDescribed) {
  const auto video = [](std::string_view state, std::string_view label) {
    return concat(R"("localSources":{"videoSource":{"localState":")", state, R"(","mediaLabel":")", label, "\"}}");
  };
  const std::pair<std::string, Texts> cases[] = {
      {R"("media_cnt":0)", {}},
      {R"("media_cnt":1)", {kConnected}},
      {R"("media_cnt":"many")", {kConnected, kCamera}},
      {R"("localSources":{"audioSource":{"localState":"MUTED"}},"video_dir":"ENCODING")", {kMuted, kNoVideo}},
      {video("LIVE", "HD DESKTOP-1"), {kConnected, kScreen}},
      {video("LIVE", "desktop"), {kConnected, kCamera}},
      {video("MUTED", "Desktop"), {kConnected, kNoVideo}},
      {R"("media_cnt":2,"video_dir":"ENCODING_DECODING")", {kConnected, kCamera}},
      {R"("media_cnt":2,"video_dir":"DECODING")", {kConnected, kNoVideo}},
  };
  for (const auto& [members, requests] : cases) {
    join(members + R"(,"rem_sdp_vid_cnt":1)");
    EXPECT_EQ(takeRequests(), requests) << members;
  }
}

TEST_F(ConferenceVoipTest, MuteAndVideoAreDescribedAndKeepTheirOwnResults) {
  join();
  takeRequests();
  for (const auto& [method, line] :
       {std::pair("muteCall", kMuted), std::pair("transmitCallVideo", kCamera), std::pair("pauseCallVideo", kNoVideo),
        std::pair("startDesktopSharing", kScreen), std::pair("stopDesktopSharing", kNoVideo)}) {
    call(method, method, R"({"callID":"A"})");
    EXPECT_THAT(takeRequests(), ElementsAre(line));
    EXPECT_THAT(lastRequest().headers, Contains("X-CollabSession: SECRET-key"));
    httpError("500 Oops");
    EXPECT_EQ(resultOf(method), "0");
  }

  returns("velmor_ostrel.submit", {-1});
  call("unsent", "muteCall", R"({"callID":"A"})");
  EXPECT_EQ(resultOf("unsent"), "0");
}

TEST_F(ConferenceVoipTest, AnUnmuteLiftsTheBlockFirstWhateverComesOfThat) {
  for (const std::string_view unblocked : {"lifted", "refused", "failed"}) {
    SCOPED_TRACE(unblocked);
    join();
    takeRequests();
    call("u", "muteCall", R"({"callID":"A","mute":"FALSE"})");
    if (unblocked == "lifted") succeed();
    if (unblocked == "refused") respond(R"({"resultCode":"NOT_ALLOWED"})");
    if (unblocked == "failed") httpError("403 Forbidden");
    httpError("500 Oops");
    EXPECT_THAT(takeRequests(), ElementsAre(kUnblock, kConnected));
    EXPECT_THAT(lastRequest().headers, Contains("X-CollabSession: SECRET-key"));
    EXPECT_THAT(answerOf("u"), Is(R"({"callID":"A","muted":"FALSE"})"));
  }
}

}  // namespace
}  // namespace pal::test
