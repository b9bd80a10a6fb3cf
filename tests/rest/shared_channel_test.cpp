#include <array>

#include "support/rest_test.hpp"

namespace pal::test {
namespace {

struct MonitorKind {
  const char* start;  // Also the ID of its transaction.
  const char* stop;
  const char* parameters;
  Texts reports;  // For one kEvents.
};

const std::array<MonitorKind, 5> kKinds = {{
    {"monitorCalls", "stopMonitor", R"({"stack":"REST"})", {"Established"}},
    {"monitorClientData", "stopClientDataMonitor", R"({"applications":{"app":"all"}})", {"ClientDataChanged"}},
    {"monitorCallQueue", "stopCallQueueMonitor", R"({"queueId":"5"})", {"CallSeen"}},
    {"monitorMeetings", "stopMeetingsMonitor", "{}", {"MeetingLocked"}},
    {"monitorConference",
     "stopConferenceMonitor",
     R"({"meetingId":"7","sessionKey":"SECRET"})",
     {"MeetingLocked", "ParticipantsTalking"}},
}};

constexpr auto kEvents = R"({"events":[
    {"name":"CTI_CALL_DIALOG","dialogId":"d1","number":"202","status":"CONNECTED"},
    {"name":"CLI_STORAGE","action":"PUT"},
    {"name":"ACD_CALL_SEEN","acdId":5,"callId":"c1","startTime":1700000000000},
    {"name":"MEETING_EVENT","meetingId":7,"event":"LOCK"},
    {"name":"MEETING_ACTIVE_TALKER","meetingId":7}]})";

class RestSharedChannelTest : public RestTest {
 protected:
  void startAll(const MonitorKind& owner) {
    restartAttached();
    giveAuthCookie();
    given(R"({"acdQueues":{"q5":{"id":"5"}}})");
    call(owner.start, owner.start, owner.parameters);
    message(R"({"connection":"up"})", owner.start);
    for (const auto& kind : kKinds) {
      if (&kind != &owner) call(kind.start, kind.start, kind.parameters);
    }
  }

  void stop(const MonitorKind& kind) {
    call("stop", kind.stop, kind.parameters);
    EXPECT_EQ(resultOf("stop"), "none") << kind.stop;
  }
};

TEST_F(RestSharedChannelTest, AllKindsOfMonitorShareOneChannelAndAnyMayLeave) {
  for (const auto& owner : kKinds) {
    for (const auto& leaver : kKinds) {
      SCOPED_TRACE(concat("owner ", owner.start, ", leaver ", leaver.start));
      startAll(owner);
      EXPECT_EQ(lastRequest().id, owner.start);
      EXPECT_THAT(childNames(lastRequest().body.getChild("filters")),
                  testing::UnorderedElementsAre("ctifilter", "clistoragefilter", "acdfilter", "meetingfilter"));

      stop(leaver);
      advance(1h);
      message(kEvents, owner.start);
      for (const auto& kind : kKinds) EXPECT_EQ(takeProgress(kind.start), &kind == &leaver ? Texts() : kind.reports);
      EXPECT_THAT(takeRequests(), Not(Contains("CLOSE CLOSE")));

      for (const auto& kind : kKinds) {
        if (&kind != &leaver) stop(kind);
      }
      const auto requests = takeRequests();
      EXPECT_THAT(requests, Contains("CLOSE CLOSE").Times(1));
      EXPECT_EQ(requests.back(), "CLOSE CLOSE");
      advance(1h);
      EXPECT_THAT(live(), IsEmpty());
    }
  }
}

}  // namespace
}  // namespace pal::test
