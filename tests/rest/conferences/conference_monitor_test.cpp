#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class ConferenceMonitorTest : public RestTest {
 protected:
  ConferenceMonitorTest() {
    given(R"({"collabMeetings":{"m7":{"meetingDataId":"7","sessionKey":"SECRET-key","meetingToken":"SECRET-token",
                                      "jSessionId":"SECRET-web"}}})");
  }

  Element filters() const { return lastRequest().body.getChild("filters"); }

  Element reportFor(std::string_view event) {
    message(concat(R"({"events":[)", event, "]}"), "m");
    return reportsOf("m").back().information;
  }
};

TEST_F(ConferenceMonitorTest, AGuestOpensAChannelOfItsOwnWithTheSession) {
  call("m", "monitorConference", R"({"meetingToken":"SECRET-token"})");
  EXPECT_THAT(lastRequest().headers, ElementsAre(HasSubstr("X-Ostrel-Application: "), "X-CollabSession: SECRET-key",
                                                 "Cookie: JSESSIONID=SECRET-web"));
  EXPECT_THAT(filters(), IsJson(R"([{"name":"MEETING","meetingIds":[7]}])"));
  message(R"({"connection":"up"})", "m");
  EXPECT_EQ(resultOf("m"), "0");

  // A meetings monitor watches every meeting, whatever the conference monitor left in the association's filter.
  call("all", "monitorMeetings");
  EXPECT_EQ(lastRequest().id, "all");
  EXPECT_THAT(filters(), IsJson(R"([{"name":"MEETING"}])"));
  EXPECT_THAT(section("collaboration").getChild("meetingfilter"), IsJson(R"({"name":"MEETING","meetingIds":[7]})"));
}

TEST_F(ConferenceMonitorTest, AUserSharesTheChannelAndMayNeedTheConferenceRecordFirst) {
  giveAuthCookie();
  call("c7", "monitorConference", R"({"meetingId":"7","sessionKey":"SECRET-key"})");
  call("m", "monitorConference", R"({"sessionKey":"SECRET-other"})");
  EXPECT_EQ(lastRequest().line, "GET collaboration/meeting");
  succeed(R"({"meetingData":{"id":"008"}})");
  EXPECT_EQ(lastRequest().id, "c7");
  EXPECT_THAT(lastRequest().headers, Not(Contains(HasSubstr("X-CollabSession"))));
  EXPECT_THAT(filters(), IsJson(R"([{"name":"MEETING","meetingIds":[7,8]}])"));

  message(R"({"events":[{"name":"MEETING_EVENT","meetingId":8,"event":"LOCK"}]})", "c7");
  EXPECT_THAT(takeProgress("c7"), IsEmpty());
  EXPECT_THAT(takeProgress("m"), ElementsAre("MeetingLocked"));
  call("s", "stopConferenceMonitor", R"({"meetingId":"008"})");
  EXPECT_EQ(resultOf("s"), "none");
  EXPECT_THAT(filters(), IsJson(R"([{"name":"MEETING","meetingIds":[7]}])"));
}

TEST_F(ConferenceMonitorTest, ItNeedsAKeyAndANumericId) {
  for (const auto* parameters : {"{}", R"({"meetingId":"7"})", R"({"meetingId":"7","meetingToken":"SECRET-token"})",
                                 R"({"meetingId":"7],\"x\":[1","sessionKey":"SECRET-key"})"}) {
    call("m", "monitorConference", parameters);
    EXPECT_EQ(resultOf("m"), kMandatoryParameterMissing) << parameters;
  }
  call("m", "monitorConference", R"({"sessionKey":"SECRET-other"})");
  succeed();
  EXPECT_EQ(resultOf("m"), kMandatoryParameterMissing);
  EXPECT_THAT(takeRequests(), ElementsAre("GET collaboration/meeting"));
  EXPECT_FALSE(section("collaboration"));
}

TEST_F(ConferenceMonitorTest, EventsBecomeReports) {
  call("m", "monitorConference", R"({"sessionKey":"SECRET-key"})");
  EXPECT_THAT(
      reportFor(R"({"name":"MEETING_PARTICIPANT_EVENT","participants":[{"id":"p1","connected":true},{"id":2}]})"),
      Is(R"({"name":"MEETING_PARTICIPANT_EVENT","participants":{
                  "participant":{"id":"p1","connected":true,"participantId":"p1","muted":false,"sharingVideo":false,
                                 "sharingScreen":false},"participants_element":{"id":2}},"stack":"REST"})"));
  EXPECT_THAT(reportFor(R"({"name":"MEETING_ACTIVE_TALKER","meetingId":7,"participantId":["p1","p2"]})"),
              Is(R"({"meetingId":7,"participants":{"participant":[{"participantId":"p1"},{"participantId":"p2"}]},
                     "stack":"REST"})"));
  EXPECT_THAT(reportFor(R"({"name":"MEETING_ACTIVE_VIDEO","mode":"AUTO","participantId":"p1","meetingId":7,
                            "sfuVideoSources":[{"track_id":3}]})"),
              Is(R"({"meetingId":7,"participantId":"p1","mode":"AUTO",
                     "videoTracks":{"videoTrack":{"track_id":3,"mediaId":4}},"stack":"REST"})"));
  EXPECT_THAT(reportFor(R"({"name":"MEETING_ACTIVE_VIDEO_EVENT",
                            "sfuVideoSources":"track_id=0,source=p0, source=p1 a=b;;junk,=x,y=,track_id=9;"})"),
              Is(R"({"meetingId":"","participantId":"","videoTracks":{"videoTrack":[
                     {"track_id":0,"source":"p1","mediaId":1,"participantId":"p1"},{"track_id":9,"mediaId":10}]},
                     "stack":"REST"})"));
  EXPECT_THAT(reportFor(R"({"name":"MEETING_ACTIVE_VIDEO","sfuVideoSources":"source=p1"})").getChild("videoTracks"),
              Is("{}"));
  EXPECT_THAT(takeProgress("m"), ElementsAre("ParticipantsChanged", "ParticipantsTalking", "ActiveVideoTracks",
                                             "ActiveVideoTracks", "ActiveVideoTracks"));
}

TEST_F(ConferenceMonitorTest, AStopEndsTheMonitorsThatItNames) {
  giveAuthCookie();
  call("other", "monitorConference", R"({"meetingId":"8","sessionKey":"SECRET-other"})");
  call("m1", "monitorConference", R"({"meetingToken":"SECRET-token"})");
  call("m2", "monitorConference", R"({"meetingToken":"SECRET-token"})");
  for (const auto& [parameters, code] :
       {std::pair("{}", "ENOENT: No such conference"), std::pair(R"({"meetingToken":"SECRET-token"})", "none"),
        std::pair(R"({"sessionKey":"SECRET-key"})", "ENOENT: No such conference")}) {
    call("s", "stopConferenceMonitor", parameters);
    EXPECT_EQ(resultOf("s"), code) << parameters;
  }
  EXPECT_THAT((Texts{resultOf("other"), resultOf("m1"), resultOf("m2")}),
              ElementsAre("pending", kMonitorCancelled, kMonitorCancelled));
}

TEST_F(ConferenceMonitorTest, AMonitorEndedWhileItAsksForItsMeetingOpensNothing) {
  call("stopped", "monitorConference", R"({"sessionKey":"SECRET-a"})");
  call("cancelled", "monitorConference", R"({"sessionKey":"SECRET-b"})");
  call("s", "stopConferenceMonitor", R"({"sessionKey":"SECRET-a"})");
  cancel("cancelled");
  EXPECT_EQ(resultOf("s"), "none");
  takeRequests();
  for (const auto* id : {"stopped", "cancelled"}) {
    succeed(R"({"meetingData":{"id":8}})", id);
    EXPECT_EQ(resultOf(id), kMonitorCancelled);
  }
  EXPECT_THAT(takeRequests(), IsEmpty());
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
