#include "support/rest_test.hpp"

namespace pal::test {
namespace {

constexpr std::string_view kMeetingEvent = R"({"events":[{"name":"MEETING_EVENT","event":"START","meetingId":5}]})";

// "calls" owns the channel, and "meetings" has joined it.
class EventStreamer : public RestTest {
 protected:
  void open() {
    call("calls", "monitorCalls", R"({"stack":"REST"})");
    call("meetings", "monitorMeetings");
  }

  void openAndConfirm() {
    open();
    respond("{}", "calls");
    message(kMeetingEvent, "calls");
    takeProgress("meetings");
    takeRequests();
  }

  Texts filters() const { return childNames(lastRequest().body.getChild("filters")); }
};

TEST_F(EventStreamer, MonitorsShareOneChannel) {
  open();
  EXPECT_EQ(lastRequest().id, "calls");
  EXPECT_THAT(filters(), ElementsAre("ctifilter", "meetingfilter"));

  message(R"({"connection":"established"})", "calls");
  EXPECT_THAT(answerOf("calls"), Has(R"({"connection":"established"})"));
  EXPECT_EQ(resultOf("meetings"), "pending");

  message(kMeetingEvent, "calls");
  EXPECT_EQ(resultOf("meetings"), "0");
  EXPECT_THAT(takeProgress("meetings"), ElementsAre("MeetingStarted"));
  EXPECT_THAT(takeProgress("calls"), IsEmpty());
}

TEST_F(EventStreamer, ALossIsRetriedWithBackOffUntilAnEventComes) {
  openAndConfirm();
  httpError("503 Busy", "calls");
  EXPECT_THAT(lastReport("meetings", "MonitorLost"), Is(R"({"status":"503 Busy","stack":"REST"})"));
  EXPECT_THAT(takeProgress("meetings"), ElementsAre("MonitorLost", "MonitorRestart"));

  for (const auto wait : {1s, 1s, 1s, 1s, 1s, 60s, 60s, 60s, 60s, 60s, 300s, 300s, 300s, 300s, 300s, 900s, 900s}) {
    advance(90s);
    EXPECT_EQ(lastReport("meetings", "MonitorLost").getChildText("msToWakeup"), concat(Duration(wait).count()));
    advance(wait);
    EXPECT_THAT(takeProgress("meetings"), ElementsAre("MonitorLost", "MonitorRestart"));
  }

  message(kMeetingEvent, "calls");
  EXPECT_THAT(takeProgress("meetings"), ElementsAre("MonitorActive", "MeetingStarted"));
  httpError("503 Busy", "calls");
  EXPECT_FALSE(lastReport("meetings", "MonitorLost").hasChild("msToWakeup"));
}

TEST_F(EventStreamer, AReattachWithoutCredentialsIsOneLoss) {
  openAndConfirm();
  section("identification").removeChild("password");
  httpError("503 Busy", "calls");
  EXPECT_THAT(takeProgress("meetings"), ElementsAre("MonitorLost", "MonitorLost"));
  EXPECT_EQ(lastReport("meetings", "MonitorLost").getChildText("status"), "403 No Valid Credentials");
}

TEST_F(EventStreamer, AnOwnerThatHasLeftCarriesTheChannelUntilTheLastLeaves) {
  openAndConfirm();
  httpError("503 Busy", "calls");
  httpError("503 Busy", "calls");
  cancel("calls");
  takeProgress("calls");
  advance(1s);
  EXPECT_THAT(filters(), ElementsAre("meetingfilter"));

  message(kMeetingEvent, "calls");
  EXPECT_THAT(takeProgress("meetings"), Contains("MeetingStarted"));
  EXPECT_THAT(takeProgress("calls"), IsEmpty());

  takeRequests();
  call("stop", "stopMeetingsMonitor");
  EXPECT_THAT(takeRequests(), ElementsAre("CLOSE CLOSE"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(EventStreamer, AFailedOpeningReachesEveryoneWhoWaits) {
  open();
  httpError("401 Unauthorized", "calls");
  EXPECT_EQ(resultOf("calls"), "401 Unauthorized");
  EXPECT_EQ(resultOf("meetings"), "401 Unauthorized");
  EXPECT_THAT(live(), IsEmpty());

  returns("velmor_ostrel.submit", {-1});
  open();
  EXPECT_EQ(resultOf("calls"), "ConnectionError");
  EXPECT_EQ(lastRequest().id, "meetings");
  cancel("meetings");
  EXPECT_EQ(resultOf("meetings"), "EABORT: Monitor cancelled");
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(EventStreamer, AMonitorWhoseOwnerIsGoneDoesNotWaitForEver) {
  open();
  deliver("velmor_ostrel", "Fault", "{}", "calls");
  advance(20min);
  EXPECT_EQ(resultOf("meetings"), "ConnectionError");
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
