#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class ConferenceControlTest : public RestTest {
 protected:
  /// Calls with a session key and these further members.
  void control(std::string_view method, std::string_view members = {}) {
    call("c", method, concat(R"({"sessionKey":"SECRET-key")", members.empty() ? "" : ",", members, '}'));
  }
};

TEST_F(ConferenceControlTest, EachChangeIsOneRequestThatTheServerMayRefuse) {
  constexpr auto kOther = R"("participantId":"p/1")";
  const struct {
    const char* method;
    const char* members;
    const char* line;
  } cases[] = {
      {"muteConferenceParticipant", kOther, "PUT collaboration/participant/p%2F1/block"},
      {"muteConferenceParticipant", R"("operation":"pin")", "PUT collaboration/participant/pin"},
      {"unmuteConferenceParticipant", "", "PUT collaboration/participant/unblock"},
      {"pinConferenceParticipant", "", "PUT collaboration/participant/pin"},
      {"unpinConferenceParticipant", "", "PUT collaboration/participant/unpin"},
      {"admitConferenceParticipant", "", "PUT collaboration/participant/join"},
      {"dropConferenceParticipant", "", "PUT collaboration/participant/drop"},
      {"requestConferenceAttention", "", "PUT collaboration/participant/raise"},
      {"withdrawRequestForAttention", "", "PUT collaboration/participant/unraise"},
      {"treatConferenceParticipant", R"("operation":"a?b")", "PUT collaboration/participant/a%3Fb"},
      {"setConferenceParticipantName", R"("name":"Ann")", "PUT collaboration/participantData"},
      {"setConferenceVideoTrackLayout", "", "PUT collaboration/layout?mode=AUTO"},
      {"setConferenceVideoTrackLayout", R"("layoutMode":"speaker")", "PUT collaboration/layout?mode=SPEAKER"},
      {"createConferenceChat", "", "POST collaboration/chat"},
      {"deleteConference", "", "DELETE collaboration/meeting"},
      {"cancelInviteToConferenceCall", "", "PUT collaboration/cancelCall"},
      {"migrateToConferenceCall", R"("callID":"c1")", "PUT collaboration/migrateCall?callId=c1"},
      {"inviteToConferenceCall",
       R"("userIds":{"id":["u1","u2"]},"callID":"c1","heldCall":"c2","destinationUri":"1234","allMembers":"false",
          "chatRoomId":"r","deviceId":"d")",
       "PUT collaboration/startCall?uri=1234%40pbx.example&allMembers=true&roomId=r&deviceId=d&userId=u1&userId=u2"},
  };
  for (const auto& [method, members, line] : cases) {
    for (const auto& [body, code] : {std::pair("{}", "0"), std::pair(R"({"resultCode":"DENIED"})", "DENIED")}) {
      control(method, members);
      EXPECT_EQ(lastRequest().line, line);
      EXPECT_THAT(lastRequest().headers, Contains("X-CollabSession: SECRET-key"));
      respond(body);
      EXPECT_EQ(resultOf("c"), code) << method;
    }
  }
}

TEST_F(ConferenceControlTest, BadParametersSendNothing) {
  for (const auto* method : {"treatConferenceParticipant", "readConferenceParticipantPicture",
                             "setConferenceParticipantName", "migrateToConferenceCall", "inviteToConferenceCall"}) {
    control(method);
    EXPECT_EQ(resultOf("c"), kMandatoryParameterMissing) << method;
  }
  for (const auto* method :
       {"setConferenceParticipantName", "setConferenceVideoTrackLayout", "cancelInviteToConferenceCall"}) {
    call("c", method, R"({"name":"Ann"})");
    EXPECT_EQ(resultOf("c"), kMandatoryParameterMissing) << method;
  }
  control("dropConferenceParticipant", R"("participantId":"")");
  EXPECT_EQ(resultOf("c"), "EINVAL: empty path segment");
  EXPECT_THAT(takeCalls(), IsEmpty());
}

TEST_F(ConferenceControlTest, ParticipantsTellWhatTheySend) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("audioInfo":"MUTED")", "true false false"},
      {R"("audioInfo":"MUTED","muted":null)", "true false false"},
      {R"("audioInfo":"CONNECTED","audioBlocked":true,"videoInfo":"VIDEO")", "true true false"},
      {R"("audioInfo":"MUTED","muted":"no")", "no false false"},
      {R"("videoInfo":"SCREEN","videoInfo2":"VIDEO")", "false true true"},
      {R"("videoInfo":"SCREEN","videoInfo2":"VIDEO","videoBlocked":1)", "false false false"},
  };
  for (const auto& [members, expected] : cases) {
    control("queryConferenceParticipants");
    succeed(concat(R"({"uuid":"u","connected":true,)", members, '}'));
    const auto participant = answerOf("c").getChild("participant");
    EXPECT_EQ(concat(participant.getChildText("muted"), ' ', participant.getChildText("sharingVideo"), ' ',
                     participant.getChildText("sharingScreen")),
              expected);
  }

  control("queryConferenceParticipants");
  succeed(R"([{"id":"p1"},{"id":"p2","connected":false}])");
  EXPECT_THAT(answerOf("c"), Is(R"({"participant":{"id":"p2","connected":false,"participantId":"p2","muted":false,
                                                   "sharingVideo":false,"sharingScreen":false}})"));
}

TEST_F(ConferenceControlTest, NamesAndPictures) {
  control("setConferenceParticipantName", R"("pictureData":"AAAA","name":"12","participantId":"p1")");
  EXPECT_EQ(lastRequest().line, "PUT collaboration/participant/p1");
  EXPECT_THAT(lastRequest().body, IsJson(R"({"name":"12","pictureData":"AAAA"})"));
  succeed();

  for (const auto* record : {R"({"picture":"AAAA"})", R"({"picture":"AAAA","pictureData":null,"pictureType":null})"}) {
    control("readConferenceParticipantPicture", R"("participantId":"p1","userId":"5")");
    EXPECT_EQ(lastRequest().line, "GET collaboration/user/5/picture");
    succeed(record);
    EXPECT_THAT(answerOf("c"), Is(R"({"pictureData":"AAAA","pictureType":"JPEG"})"));
  }

  constexpr auto kComplete = R"({"picture":"url","pictureData":"AAAA","pictureType":"PNG"})";
  control("readConferenceParticipantPicture", R"("participantId":"p1")");
  EXPECT_EQ(lastRequest().line, "GET collaboration/participant/p1/picture");
  succeed(kComplete);
  EXPECT_THAT(answerOf("c"), Is(kComplete));
}

TEST_F(ConferenceControlTest, VideoChannelsAndChat) {
  control("getConferenceVideoChannels");
  EXPECT_EQ(lastRequest().line, "GET collaboration/videoEvent");
  succeed(R"({"sfuVideoSources":[{"track_id":0,"source":"p1"},{"track_id":"99999999999999999999"},{"track_id":"a"}]})");
  EXPECT_THAT(childNames(answerOf("c")), ElementsAre("sfuVideoSources", "videoTracks"));
  EXPECT_THAT(answerOf("c").getChild("videoTracks"), Is(R"({"videoTrack":[
      {"track_id":0,"source":"p1","mediaId":1,"participantId":"p1"},
      {"track_id":"99999999999999999999","mediaId":"100000000000000000000"},{"track_id":"a"}]})"));

  control("createConferenceChat", R"("chatRoomId":"r 1")");
  EXPECT_EQ(lastRequest().line, "POST collaboration/chat?roomId=r%201");
  succeed(R"({"room":"r","meetingData":{"id":7}})");
  EXPECT_THAT(answerOf("c"), Is(R"({"room":"r","meetingData":{"id":7,"meetingId":7}})"));
}

TEST_F(ConferenceControlTest, AMigrationAnnouncesItsOwnAndItsLastCall) {
  control("migrateToConferenceCall", R"("heldCalls":{"call":["c3","c4"]},"addCall":"c2","userId":"5","callID":"c1")");
  EXPECT_EQ(lastRequest().line, "PUT collaboration/migrateCall?callId=c1&callId=c2&userId=5&callId=c3&callId=c4");
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.intend", "pjsip.intend", "velmor_ostrel.submit"));
  EXPECT_THAT(callsOf("pjsip.intend").front().argument, Is(R"({"intent":"transfer","call_id":"c1"})"));
  EXPECT_THAT(lastCall("pjsip.intend").argument, Is(R"({"intent":"transfer","call_id":"c4"})"));
}

TEST_F(ConferenceControlTest, OnlyTheServerAnswersAMigration) {
  restartAttached({.without = {"pjsip"}});
  control("migrateToConferenceCall", R"("heldCall":"c2")");
  EXPECT_EQ(lastRequest().line, "PUT collaboration/migrateCall?callId=c2&skipLocalLeg=true");
  advance(11s);
  EXPECT_EQ(resultOf("c"), "pending");
  httpError("504 Gateway Timeout");
  EXPECT_EQ(resultOf("c"), "504 Gateway Timeout");
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
