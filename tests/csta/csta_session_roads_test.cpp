// The roads by which the session is lost, released or left, each with what the client must see: one close for one
// cause, one report of a loss to each monitor, and nothing left behind once a session or an operation has ended.
#include "csta_test.hpp"

namespace pal::test {
namespace {

class CstaSessionRoads : public CstaTest {
 protected:
  /// A device monitor that opens the session itself, as the transport's own state says.
  void openMonitor(std::string_view id, std::string_view number = "201", std::string_view cross_ref_id = "x1") {
    ask(id, "monitorCalls", concat(R"("monitorUri":")", number, '"'));
    answer(id, "RequestSystemStatusResponse");
    confirmMonitor(id, cross_ref_id);
    takeCalls();
  }
};

TEST_F(CstaSessionRoads, ADetachThatHasItsResultLetsTheNextSessionGo) {
  openMonitor("m1");
  call("d1", "detach");
  answerBye("d1");
  EXPECT_EQ(resultOf("d1"), "0");

  openMonitor("m2", "201", "x2");
  ask("s2", "stopMonitor", R"("monitorUri":"201")");
  takeCalls();
  answer("s2", "MonitorStopResponse");
  EXPECT_EQ(resultOf("s2"), "0");
  EXPECT_THAT(takeCalls(), Contains("sipcsta.release"));
  answerBye("s2");

  // The next call opens a session of its own.
  advance(600s);
  takeSent();
  dial("c9");
  EXPECT_THAT(takeSent(), ElementsAre("INVITE"));
}

TEST_F(CstaSessionRoads, TheLocalClearOfACallIsNoReportOfAMonitor) {
  openMonitor("m1");
  event("EstablishedEvent", connection("establishedConnection", "71"));
  ask("e1", "clearCall", R"("callID":"71")");
  answer("e1", "ClearConnectionResponse");
  advance(200ms);
  EXPECT_EQ(countSeen("m1", "ConnectionCleared"), 0U);
  event("ConnectionClearedEvent", concat(connection("droppedConnection", "71"), R"(,"cause":"normalClearing")"));
  EXPECT_EQ(countSeen("m1", "ConnectionCleared"), 1U);
}

// Two monitors whose opening nobody answers: the first one's time-out closes it, and the second, which waited for that
// opening, begins a wait of its own with the opening that it sends.
TEST_F(CstaSessionRoads, ATimeOutClosesOnlyTheOpeningThatItWaitedFor) {
  ask("m1", "monitorCalls", R"("monitorUri":"202")");
  ask("m2", "monitorCalls", R"("monitorUri":"201")");
  takeSent();
  advance(40s);
  EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(1));
  EXPECT_THAT(takeSent(), ElementsAre("INVITE"));
  EXPECT_EQ(countSeen("m1", "ConnectionError"), 1U);
  EXPECT_EQ(countSeen("m2", "ConnectionError"), 1U);
  advance(39s);
  EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(1));
}

TEST_F(CstaSessionRoads, OneReportOfALossIsOneClose) {
  ask("m1", "monitorCalls", R"("monitorUri":"201")");
  ask("m5", "monitorCalls", R"("monitorUri":"203")");
  for (const auto* loss :
       {R"("status":"408","timestamp":"t18")", R"("status":"408")", R"("status":"BYE","timestamp":"t24")"}) {
    const auto closes = callsOf("sipcsta.close").size();
    loseSession(loss);
    EXPECT_LE(callsOf("sipcsta.close").size(), closes + 1) << loss;
  }
  EXPECT_LE(countSeen("m1", "ConnectionError"), 3U);
  EXPECT_LE(countSeen("m5", "ConnectionError"), 3U);
}

// Monitors that the server refused ask again an hour later, in the session that the first one opens for them all, and
// a monitor whose session has closed hears of no other.
TEST_F(CstaSessionRoads, ATimerClosesASessionThatOthersUseOnlyForALateAnswer) {
  ask("m1", "monitorCalls", R"("monitorUri":"201")");
  answer("m1", "RequestSystemStatusResponse");
  ask("m5", "monitorCalls", R"("monitorUri":"203")");
  sipError("m5", "403 Forbidden");
  ask("m6", "monitorCalls", R"("monitorUri":"202")");
  sipError("m6", "500 Server Internal Error");
  loseSession(R"("status":"BYE","timestamp":"t20")");
  for (int second = 0; second < 7300; ++second) {
    const auto closes = callsOf("sipcsta.close").size();
    const auto told = countSeen("m1", "ConnectionError");
    advance(1s);
    ASSERT_LE(callsOf("sipcsta.close").size(), closes + 1) << second;
    ASSERT_LE(countSeen("m1", "ConnectionError"), told + 1) << second;
  }
}

TEST_F(CstaSessionRoads, AnAdoptedCallEndsWithASessionThatEndsForGood) {
  ask("m1", "monitorCalls", R"("monitorUri":"202")");
  answer("m1", "RequestSystemStatusResponse");
  event("DeliveredEvent", concat(connection("connection", "71"), party("callingDevice", "209")));
  ask("c2", "adoptCall", R"("callID":"71")");
  dial("c7");
  ask("s9", "stopMonitor", R"("monitorUri":"202")");
  loseSession(R"("status":"ECONNRESET")");
  advance(7300s);
  EXPECT_THAT(live(), IsEmpty());
}

// A consultation that waits for its monitor has no call yet, and once the client was told of its end it sends
// nothing more.
TEST_F(CstaSessionRoads, AParkedConsultationTakesNoOtherCallsEnd) {
  ask("m3", "monitorCalls", R"("monitorUri":"201")");
  loseSession(R"("status":"ECONNRESET","timestamp":"t14")");
  event("DeliveredEvent", concat(connection("connection", "72"), party("callingDevice", "209")), "x3");
  ask("c6", "consultationCall", R"("callID":"72","destinationUri":"206")");
  event("ConnectionClearedEvent", concat(connection("droppedConnection", "73"), R"(,"cause":"normalClearing")"), "x3");
  EXPECT_EQ(resultOf("c6"), "pending");
  answer("m3", "RequestSystemStatusResponse");
  confirmMonitor("m3", "x4");
  EXPECT_EQ(lastSent().getName(), "ConsultationCall");
  EXPECT_EQ(resultOf("c6"), "pending");
}

// A cancelled call follows its call only to clear it: once the clear cannot go out, or is lost with its session, it
// ends, though a monitor keeps the session coming.
TEST_F(CstaSessionRoads, ACancelledCallWhoseClearIsLostEnds) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "lost");
    begin();
    startMonitor("m1");
    placeCall("c1", "9");
    if (refused) returns("sipcsta.submit", {-5});
    cancel("c1");
    EXPECT_EQ(resultOf("c1"), "CANCELED");
    if (!refused) loseSession(R"("status":"ECONNRESET")");
    EXPECT_THAT(live(), Not(Contains("c1")));
  }
}

// A detach leaves no opening to come, so an operation that waits for one ends with it, and keeps no later session
// from its release.
TEST_F(CstaSessionRoads, ADetachEndsWhoeverWaitsForAnOpening) {
  openMonitor("m1");
  call("d1", "detach");
  dial("c2");
  EXPECT_EQ(resultOf("c2"), "pending");
  call("d2", "detach");
  EXPECT_EQ(resultOf("c2"), "ConnectionError");
  answerBye("d1");
  takeCalls();

  ask("c3", "makeCall", R"("originatingUri":"203","destinationUri":"202")");
  answer("c3", "RequestSystemStatusResponse");
  confirmMonitor("c3", "x3");
  sipError("c3", "500 Oops");
  answer("c3", "MonitorStopResponse");
  EXPECT_THAT(takeCalls(), Contains("sipcsta.release"));
}

// An error, or a SIP answer to another method, never settles an open BYE.
TEST_F(CstaSessionRoads, OnlyTheAnswerToTheByeEndsARelease) {
  openMonitor("m1");
  ask("s1", "stopMonitor", R"("monitorUri":"201")");
  answer("s1", "MonitorStopResponse");
  ASSERT_THAT(takeCalls(), Contains("sipcsta.release"));
  answer("s1", "SIPErrorResponse", R"("status":"500 Server Internal Error","CSeq":"8 INFO")");
  answerBye("s1");
  EXPECT_THAT(takeCalls(), Contains("sipcsta.close"));
  advance(48h);
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
