/*
 * Checks the call queue monitor from its subscription to the reports made from server events. The
 * fixture starts a monitor "m" in its constructor, and event wraps members in a server message for
 * it. Monitors share one subscription whose filter is the union of their queues, while each report
 * goes only to the monitors concerned. Progress names collect until takeProgress removes them, so
 * tests drain them before counting.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class CallQueueMonitorTest : public RestTest {
 protected:
  // Queue 18 is stored but not watched by "m", which lets tests tell a known queue from a
  // monitored one.
  CallQueueMonitorTest() {
    given(R"({"acdQueues":{"q17":{"phoneNumbers":{"n":{"type":"INTERNAL","internal":"500"}}},"q18":""},
              "agentStateDefs":{"agentStateDefinition":{"agentState":"ON_BREAK","stateLabel":"Coffee"}}})");
    call("m", "monitorCallQueue", R"({"queueId":"17","QueueID":["020","x","abc"],"callCenterId":"2"})");
  }

  // The time is inserted as raw JSON, so a test can pass a number or a quoted text.
  void event(std::string_view members, std::string_view time = "1") {
    message(concat(R"({"time":)", time, R"(,"events":[{)", members, "}]}"), "m");
  }

  void callIn(int queue, std::string_view state = "QUEUED") {
    event(concat(R"("name":"ACD_CALL","callId":"c","acdId":)", queue, R"(,"state":")", state, '"'));
  }

  // Reads the latest request, so it must be called before anything else is sent, such as the PING
  // after an answer.
  Element sentFilters() const { return lastRequest().body.getChild("filters"); }
};

TEST_F(CallQueueMonitorTest, SubscribesConfirmsAndStops) {
  // The ids of both spellings end up in one list: 020 becomes the number 20, "abc" stays text and
  // "x" is left out.
  EXPECT_THAT(sentFilters(), IsJson(R"([{"name":"ACD","acdIds":[17,20,"abc"],"ccIds":["2"]}])"));
  respond("{}");
  EXPECT_THAT(lastRequest().line, HasSubstr("PING"));
  EXPECT_THAT(childNames(lastRequest().body), ElementsAre("id", "time", "connection"));
  message(R"({"connection":"established"})", "m");
  EXPECT_THAT(answerOf("m"), Is(R"({"callCenterId":"2","connection":"established"})"));

  call("n", "monitorCallQueue", R"({"queueId":"19"})");
  EXPECT_EQ(resultOf("n"), "ENOENT: No such call queue");
  // Queue 20 is in the filter of "m", but the monitor is found by its first queue, 17.
  call("s", "stopCallQueueMonitor", R"({"queueId":"20"})");
  EXPECT_EQ(resultOf("s"), "ENOENT: No such call queue monitor");

  takeRequests();
  call("s", "stopCallQueueMonitor", R"({"queueID":"17"})");
  EXPECT_EQ(resultOf("s"), "none");
  EXPECT_THAT(takeRequests(), ElementsAre(HasSubstr("CLOSE")));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(CallQueueMonitorTest, ReportsCalls) {
  // An event time of 1700000000 is read as seconds and reported as 1700000000000 milliseconds. The
  // members of infoMap move up into the report, and the called number comes from the stored queue.
  event(R"("name":"ACD_CALL","infoMap":{"pos":1},"callId":"c","acdId":17,"cgNum":"202","state":"OFFERED")",
        "1700000000");
  EXPECT_THAT(lastReport("m", "Queued"), Is(R"({"callID":"c","deviceID":"17","originatingUri":"sip:202@pbx.example",
      "originatingNumber":"202","destinationUri":"sip:500@pbx.example","destinationNumber":"500","cause":"OFFERED",
      "callDirection":"INBOUND","queueId":"17","pos":"1","state":"OFFERED","eventServerTime":"2023-11-14T22:13:20.000Z",
      "eventServerTimeMillis":"1700000000000","stack":"REST"})"));

  callIn(20, "HELD");
  callIn(17, "PARKED");
  callIn(18);
  event(R"("name":"ACD_CALL","acdId":17,"state":"QUEUED")");
  // "Queued" stems from the OFFERED event above. HELD ends the call for the queue, and the
  // unmapped PARKED is reported under its own name. The unwatched queue 18 and the event without a
  // callId give nothing.
  EXPECT_THAT(takeProgress("m"), ElementsAre("Queued", "ConnectionCleared", "PARKED"));
}

TEST_F(CallQueueMonitorTest, ReportsAgentsProvisioningAndSeenCalls) {
  // An unreadable event time is left out of the report. The member "endTime" keeps its text but
  // gains no Millis.
  event(R"("name":"ACD_AGENT","stateTime":1000,"CCID":2,"endTime":"soon","acdId":17,"usrId":42,"state":"ON_BREAK")",
        R"("not a number")");
  EXPECT_THAT(lastReport("m", "AgentStateChanged"), Is(R"({"userId":"42","queueId":"17","state":"ON_BREAK",
      "stateLabel":"Coffee","stateTime":"1970-01-01T00:00:01.000Z","stateTimeMillis":"1000","callCenterId":"2",
      "endTime":"soon","stack":"REST"})"));

  // This time already has millisecond size and is not scaled again.
  event(R"("name":"ACD_PROVISIONING","ccId":2,"acdId":17)", "1700000000123");
  EXPECT_THAT(lastReport("m", "ProvisioningChanged"), Is(R"({"callCenterId":"2","queueId":"17",
      "eventServerTime":"2023-11-14T22:13:20.123Z","eventServerTimeMillis":"1700000000123","stack":"REST"})"));

  takeProgress("m");
  event(R"("name":"ACD_AGENT","acdId":18,"usrId":42,"state":"ON_BREAK")");
  event(R"("name":"ACD_AGENT","acdId":17,"usrId":null,"state":"ON_BREAK")");
  event(R"("name":"ACD_PROVISIONING","acdId":null,"ccId":null)");
  event(R"("name":"ACD_PROVISIONING","acdId":18)");
  event(R"("name":"ACD_PROVISIONING","ccId":2)");
  event(R"("name":"ACD_CALL_SEEN","acdId":18,"callId":"c","startTime":1000)");
  // Provisioning is reported if either the queue or the call centre is watched, and null ids match
  // neither. A seen call is reported even for the unwatched queue 18.
  EXPECT_THAT(takeProgress("m"), ElementsAre("ProvisioningChanged", "CallSeen"));
  EXPECT_THAT(lastReport("m", "CallSeen"), Is(R"({"name":"ACD_CALL_SEEN","acdId":"18","callId":"c","startTime":"1000",
      "queueId":"18","startedAt":"1970-01-01T00:00:01.000Z","startedAtMillis":"1000","stack":"REST"})"));
}

TEST_F(CallQueueMonitorTest, AModifyLeavesEveryMemberWithEachEventOnce) {
  call("j", "monitorCallQueue", R"({"queueId":"18"})");
  // The first id selects the monitor and the whole list replaces its queues, so "j" now has 18 and
  // 21, and "m" has 17 and 21.
  call("x", "modifyCallQueueMonitor", R"({"queueId":["18","21"]})");
  call("x", "modifyCallQueueMonitor", R"({"queueId":["17","21"]})");
  EXPECT_EQ(resultOf("x"), "0");
  EXPECT_THAT(sentFilters(), IsJson(R"([{"name":"ACD","acdIds":[17,21,18]}])"));

  callIn(21);
  // The modify removed queue 20 from "m", so this call reaches nobody.
  callIn(20);
  EXPECT_THAT(takeProgress("m"), ElementsAre("Queued"));
  EXPECT_THAT(takeProgress("j"), ElementsAre("Queued"));

  call("s", "stopCallQueueMonitor", R"({"queueId":"17"})");
  call("x", "modifyCallQueueMonitor", R"({"queueId":"17"})");
  EXPECT_EQ(resultOf("x"), "ENOENT: No such call queue monitor");
  callIn(21);
  EXPECT_THAT(takeProgress("m"), IsEmpty());
  EXPECT_THAT(takeProgress("j"), ElementsAre("Queued"));
}

TEST_F(CallQueueMonitorTest, AFailedModifyKeepsTheOldFilter) {
  // The new filter would hold only queue 17. Since its request is refused, queue 20 must still be
  // reported below.
  returns("velmor_ostrel.submit", {-1});
  call("x", "modifyCallQueueMonitor", R"({"queueId":"17"})");
  EXPECT_EQ(resultOf("x"), "ConnectionError");
  section("acdQueues").removeChild("q17");
  call("x", "modifyCallQueueMonitor", R"({"queueId":"17"})");
  EXPECT_EQ(resultOf("x"), "ENOENT: No such call queue");

  callIn(20);
  EXPECT_THAT(takeProgress("m"), ElementsAre("Queued"));
}

}  // namespace
}  // namespace pal::test
