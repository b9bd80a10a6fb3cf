/*
 * Drives monitors through their whole life against a scripted server: opening the session,
 * starting, polling, losing the session, restarting and stopping. A monitor first needs an
 * answered INVITE, then a confirmed MonitorStart, and from then on a poll that is answered in
 * time. Monitors share one session, so the tests also check that they do not open, close or swap
 * servers against each other, and that the BYE goes out when the last use ends. Time moves only
 * through advance, which makes the waits exact.
 */
#include "csta_test.hpp"

namespace pal::test {
namespace {

class CstaMonitor : public CstaTest {
 protected:
  // Leaves m pending. The test still has to answer the opening and confirm the MonitorStart,
  // unless setActive has marked the session as open; then the MonitorStart goes out at once.
  void monitor() { ask("m", "monitorCalls", R"("monitorUri":"201")"); }
  // Finds the monitor of 201 although the number is written with a hyphen, so the two are compared
  // in a normalized form.
  void stop() { ask("s", "stopMonitor", R"("monitorUri":"2-01")"); }
  Element records() const { return section("csta").getChild("monitors"); }
};

TEST_F(CstaMonitor, StartsPollsAndStops) {
  monitor();
  answer("m", "RequestSystemStatusResponse");
  EXPECT_THAT(lastSent(), Is(R"({"monitorObject":{"deviceObject":"sip:201@pbx"},"monitorType":"device"})"));
  confirmMonitor("m", "x1");
  EXPECT_THAT(answerOf("m"), Is(R"({"expires":840,"msToWakeup":840000,"monitorCrossRefID":"x1","stack":"CSTA"})"));
  EXPECT_THAT(records(), Is(R"({"m":{"deviceID":"sip:201@pbx","monitorCrossRefID":"x1"}})"));

  advance(840s);
  // The poll is out and its answer is due within 40 s, hence the wakeup of 40000 ms.
  EXPECT_THAT(lastReport("m", "MonitorActive"), Is(R"({"expires":1,"msToWakeup":40000,"stack":"CSTA"})"));
  answer("m", "RequestSystemStatusResponse", R"("transportExpires":600)");
  // The wakeup is 8950 ms before the transport expires: 600000 - 8950 = 591050.
  EXPECT_THAT(lastReport("m", "MonitorActive"), Is(R"({"expires":600,"msToWakeup":591050,"stack":"CSTA"})"));
  csta("event", R"({"event":"SnapshotDeviceResponse","transportExpires":3600})");
  // expires is the lesser of the poll interval and the transport's time, 840 of 840 and 3600,
  // while the wakeup follows the transport alone: 3600000 - 8950 = 3591050.
  EXPECT_THAT(lastReport("m", "MonitorActive"), Is(R"({"expires":840,"msToWakeup":3591050,"stack":"CSTA"})"));

  stop();
  answer("s", "MonitorStopResponse");
  EXPECT_THAT(takeSent(), ElementsAre("INVITE", "MonitorStart", "RequestSystemStatus", "MonitorStop"));
  EXPECT_THAT(answerOf("s"), Is(R"({"stack":"CSTA"})"));
  // The BYE goes out under the stopping transaction, so its answer has to be addressed to s and
  // not to m.
  EXPECT_EQ(lastCall("sipcsta.release").id, "s");
  answerBye("s");
  EXPECT_THAT(records(), Is(R"({"m":""})"));
  expectQuietEnd();
}

TEST_F(CstaMonitor, TellsTheClientWhenToWakeIt) {
  // A transport time of 9 leaves 9000 - 8950 = 50 ms. A transport time of 0 gives no wakeup of its
  // own, so the poll interval of 840 s is used. With an interval of 0 and no transport time both
  // members are missing, and text that is no number counts as the default. Huge numbers stop at
  // the largest 64-bit value, also after the change to milliseconds.
  for (const auto& [poll, transport, expires, wake] : std::initializer_list<std::array<const char*, 4>>{
           {"840", "9", "9", "50"},
           {"840", "10", "10", "1050"},
           {"840", "0", "0", "840000"},
           {"0", "10", "0", "1050"},
           {"0", "", "", ""},
           {"often", "soon", "840", "840000"},
           {"99999999999999999999", "99999999999999999999", "9223372036854775807", "9223372036854766857"}}) {
    begin(concat(R"("cstaPollInterval":")", poll, '"'));
    setActive("sipcsta");
    monitor();
    answer("m", "MonitorStartResponse", concat(R"("monitorCrossRefID":"x","transportExpires":")", transport, '"'));
    EXPECT_EQ(answerOf("m").getChild("expires").textView(), expires);
    EXPECT_EQ(answerOf("m").getChild("msToWakeup").textView(), wake);
    advance(800s);
    EXPECT_THAT(takeProgress("m"), IsEmpty()) << poll;
  }
}

TEST_F(CstaMonitor, BacksOffAndSwapsServersUntilOneAnswers) {
  begin(R"("cstaServer2":"spare.pbx")");
  startMonitor();
  loseSession(R"("status":"reset","timestamp":"1")");
  // The same loss reported again, with the same timestamp, must not lead to a second report or
  // restart.
  loseSession(R"("status":"reset","timestamp":"1")");
  EXPECT_THAT(takeProgress("m"), ElementsAre("MonitorLost", "MonitorRestart"));
  EXPECT_THAT(lastReport("m", "MonitorLost"), Is(R"({"status":"reset","stack":"CSTA"})"));

  for (int retries = 1; retries <= 16; ++retries) {
    // Five retries for each delay: 1 to 5 wait 1 s, 6 to 10 wait 60 s, 11 to 15 wait 300 s and 16
    // waits 900 s. Retry 7, for example, has index 6 / 5 = 1.
    const auto delay = std::array<Duration, 4>{1s, 60s, 300s, 900s}.at(static_cast<std::size_t>(retries - 1) / 5);
    // An opening without an answer counts as lost after 40 s, and the loss swaps the server that
    // is tried first.
    advance(40s);
    EXPECT_EQ(section("server").getChildText("cstaServerFirst"), retries % 2 == 1 ? "2" : "1");
    EXPECT_EQ(lastReport("m", "MonitorLost").getChildText("msToWakeup"), concat(delay.count()));
    // At retry 16 the check cuts the wait of 900 s to less than 500 ms. At retry 4 it must neither
    // restart twice nor reset the count, as retry 6 still has to wait 60 s.
    if (retries == 4 || retries == 16) ask("n", "checkNetworkChange");
    advance(retries == 16 ? 500ms : delay);
    EXPECT_THAT(takeProgress("m"), ElementsAre("MonitorLost", "MonitorRestart")) << retries;
  }
  restoreMonitor();
  EXPECT_THAT(lastReport("m", "MonitorActive"), Has(R"({"monitorCrossRefID":"x2"})"));
  // The last request still names x1, the reference from before the loss, although the monitor now
  // runs as x2.
  EXPECT_THAT(lastSent(), Is(R"({"monitorCrossRefID":"x1"})"));

  // A poll that stays unanswered re-attaches without a report of a loss.
  takeProgress("m");
  // 840 s until the poll and 40 s in which its answer is due.
  advance(880s);
  EXPECT_THAT(takeProgress("m"), ElementsAre("MonitorActive", "MonitorRestart"));
}

TEST_F(CstaMonitor, TwoMonitorsDoNotUndoEachOthersRecovery) {
  begin(R"("cstaServer2":"spare.pbx")");
  startMonitor();
  startMonitor("n", "202", "y1");
  // One opening: the other monitor waits for it.
  for (const auto* loss : {R"("timestamp":"1")", ""}) {
    loseSession(loss);
    EXPECT_THAT(takeSent(), ElementsAre("INVITE"));
    EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(1));
    EXPECT_THAT(takeProgress("n"), ElementsAre("MonitorLost", "MonitorRestart"));
    // The last pass keeps the state after its loss for the loop below; the pass before it sets up
    // afresh.
    if (*loss == '\0') break;
    begin(R"("cstaServer2":"spare.pbx")");
    startMonitor();
    startMonitor("n", "202", "y1");
  }

  for (const auto* first : {"2", "1", "2"}) {
    // 40 s for the unanswered opening and 1 s until the next one. If both monitors swapped the
    // server on one loss, the value would be back where it was.
    advance(41s);
    EXPECT_EQ(section("server").getChildText("cstaServerFirst"), first);
  }
}

TEST_F(CstaMonitor, ALossBeforeTheResultIsOnlyProgress) {
  // The transport refuses two submits. Each gives a ConnectionError and not a MonitorLost, as m
  // has no result yet, and m stays pending until the restart succeeds.
  returns("sipcsta.submit", {-9, -9});
  monitor();
  EXPECT_THAT(reportsOf("m").front().information, Is(R"({"status":"E9: Failure 9","stack":"CSTA"})"));
  advance(1s);
  EXPECT_THAT(takeProgress("m"), ElementsAre("ConnectionError", "ConnectionError", "MonitorRestart"));
  restoreMonitor();
  EXPECT_EQ(resultOf("m"), "0");
}

TEST_F(CstaMonitor, TheSipStatusDecidesOnARetry) {
  struct Case {
    const char* status;
    bool confirmed, has_alternate, retries;
  };
  // 481 is retried even without an alternate server. 408 is retried for a monitor that was
  // confirmed, 503 here with an alternate at hand. 403 and 500 are not, although an alternate
  // exists.
  for (const auto& [status, confirmed, has_alternate, retries] : {Case{"403", true, true, false},
                                                                  {"481", false, false, true},
                                                                  {"408", true, false, true},
                                                                  {"408", false, false, false},
                                                                  {"503", false, true, true},
                                                                  {"500", false, true, false}}) {
    begin(has_alternate ? R"("cstaServerSRV":"_sip._tcp.pbx")" : "");
    setActive("sipcsta");
    monitor();
    if (confirmed) confirmMonitor("m", "x1");
    sipError("m", status);
    // The new session is opened once the old one's BYE is answered.
    if (retries) answerBye("m");
    EXPECT_EQ(takeSent().back() == "INVITE", retries) << status;
    EXPECT_EQ(records().hasChild("m", "deviceID"), retries) << status;
    // A confirmed monitor has had its result, which a later error cannot change. Otherwise the
    // result waits for the retry or is the status itself.
    EXPECT_EQ(resultOf("m"), confirmed ? "0" : retries ? "pending" : status);
  }
}

TEST_F(CstaMonitor, ARefusedMonitorStartsAgainAndCanStillBeStopped) {
  monitor();
  sipError("m", "403 Forbidden", "INVITE");
  advance(1h);
  restoreMonitor();
  EXPECT_THAT(records(), Is(R"({"m":{"deviceID":"sip:201@pbx","monitorCrossRefID":"x2"}})"));
  sipError("m", "403 Forbidden");
  answerBye("m");
  stop();
  // The stop succeeds before the last two answers for m arrive, and these must leave nothing
  // running.
  EXPECT_EQ(resultOf("s"), "0");
  answer("m", "RequestSystemStatusResponse");
  answerBye("m");
  expectQuietEnd();

  setActive("sipcsta");
  monitor();
  answer("m", "CSTAErrorCode", R"("availability":"outOfService")");
  EXPECT_EQ(resultOf("m"), "outOfService");
  EXPECT_THAT(answerOf("m"), Is(R"({"stack":"CSTA"})"));
  // The refusal names the device, not the session, which stays open.
  advance(10s);
  EXPECT_THAT(takeSent(), ElementsAre("MonitorStart", "MonitorStart"));
}

TEST_F(CstaMonitor, NoAnswerRevivesACancelledMonitor) {
  for (const auto* name : {"RequestSystemStatusResponse", "SIPErrorResponse"}) {
    begin();
    monitor();
    stop();
    EXPECT_EQ(resultOf("m"), "Canceled");
    EXPECT_EQ(resultOf("s"), "0");
    answer("m", name, R"("status":"481","supportedServices":"")");
    EXPECT_THAT(takeSent(), ElementsAre("INVITE")) << name;
    // The session that it opened is of no use to anybody.
    const bool opened = name != std::string_view("SIPErrorResponse");
    // Only a positive answer opens a session that has to be released; after the SIP error there is
    // none to end.
    EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(opened ? 1 : 0)) << name;
    if (opened) answerBye("m");
    expectQuietEnd();
    EXPECT_THAT(log(), Not(HasSubstr("Not CSTA monitor")));
  }

  // Unless another monitor has begun to use it meanwhile.
  begin();
  monitor();
  cancel("m");
  // n arrives while the opening is unanswered, so the answer, though addressed to m, brings a
  // session that n needs.
  ask("n", "monitorCalls", R"("monitorUri":"202")");
  answer("m", "RequestSystemStatusResponse");
  EXPECT_THAT(callsOf("sipcsta.release"), IsEmpty());
}

TEST_F(CstaMonitor, TheLastMonitorToStopEndsTheSession) {
  struct Case {
    const char* what;
    std::function<void()> stop;
    // The transaction under which the BYE must go out, or null if the session has to stay.
    const char* releasing;
  };
  const std::initializer_list<Case> cases = {
      {"a monitor whose start is out, after one that was cancelled while the session opened",
       [&] {
         monitor();
         cancel("m");
         ask("n", "monitorCalls", R"("monitorUri":"202")");
         answer("m", "RequestSystemStatusResponse");
         EXPECT_THAT(callsOf("sipcsta.release"), IsEmpty());
         cancel("n");
       },
       "n"},
      {"a running monitor that the client cancels",
       [&] {
         startMonitor();
         cancel("m");
       },
       "m"},
      {"a monitor cancelled while it opens the session anew",
       [&] {
         startMonitor();
         loseSession();
         cancel("m");
         // No BYE can go out before the new opening is answered, so the release waits for that
         // answer.
         EXPECT_THAT(callsOf("sipcsta.release"), IsEmpty());
         answer("m", "RequestSystemStatusResponse");
       },
       "m"},
      {"one of two running monitors",
       [&] {
         startMonitor();
         startMonitor("n", "202", "y1");
         cancel("m");
       },
       nullptr},
  };
  for (const auto& [what, stop, releasing] : cases) {
    begin();
    stop();
    const auto releases = callsOf("sipcsta.release");
    EXPECT_EQ(releases.size(), releasing ? 1U : 0U) << what;
    // EXPECT_EQ does not end the test, so an empty list has to be caught before front() is called.
    if (!releasing || releases.empty()) continue;
    EXPECT_EQ(releases.front().id, releasing) << what;
    answerBye(releasing);
    expectQuietEnd();
  }
}

TEST_F(CstaMonitor, AMonitorThatRestartsWithoutServerSaysWhatIsMissing) {
  monitor();
  // The server is taken away while the opening is unanswered. The answer then finds no active
  // session, and the restart has no address to go to.
  call("a", "attach", R"({"identification":{"username":"201","domain":"pbx"},"server":""})");
  setActive("sipcsta", false);
  answer("m", "RequestSystemStatusResponse");
  EXPECT_EQ(resultOf("m"), "No server addresses");
}

TEST_F(CstaMonitor, AMonitorThatFailedAtFirstSaysSoWhenItRunsAfterAll) {
  const std::initializer_list<std::pair<std::function<void()>, const char*>> failures = {
      {[&] {
         association().removeChild("csta");
         monitor();
         answer("m", "RequestSystemStatusResponse");
         advance(40s);
       },
       "RESULT_MISSING"},
      {[&] {
         monitor();
         sipError("m", "403 Forbidden", "INVITE");
         advance(1h);
       },
       "403 Forbidden"},
  };
  for (const auto& [failure, expected] : failures) {
    begin();
    failure();
    EXPECT_EQ(resultOf("m"), expected);
    // The failed result stands, but the monitor goes on trying. Its later success can only show as
    // a MonitorActive report.
    restoreMonitor();
    EXPECT_THAT(lastReport("m", "MonitorActive"), Has(R"({"monitorCrossRefID":"x2"})")) << expected;
  }
}

TEST_F(CstaMonitor, ARecordOfAnEarlierRunIsNoMonitor) {
  given(R"({"csta":{"monitors":{"c":{"deviceID":"sip:201@pbx","monitorCrossRefID":"old"}}}})");
  setActive("sipcsta");
  dial("c");
  // The old record under the call's own ID does not pass for a running monitor, so the call starts
  // one afresh.
  EXPECT_THAT(takeSent(), ElementsAre("MonitorStart"));

  startMonitor();
  setActive("sipcsta", false);
  stop();
  EXPECT_THAT(lastSent(), Is(R"({"monitorCrossRefID":"x1"})"));
  EXPECT_EQ(resultOf("s"), "0");
  // The old record names device 201 too, yet stopping the monitor of 201 must leave the call c
  // alone.
  EXPECT_FALSE(association().findTransaction("c")->cancelled());
}

TEST_F(CstaMonitor, AFakedEventGetsTheMonitorsId) {
  startMonitor();
  // The event brings a reference of its own, "wrong", but is reported under x1: the running
  // monitor's reference replaces it.
  call("f", "fakeIndication",
       R"({"transmethod":"monitorCalls","stack":"CSTA","eventhandler":"MonitorStartEvent",)"
       R"("e":{"event":"OutOfServiceEvent","monitorCrossRefID":"wrong"}})");
  EXPECT_EQ(resultOf("f"), "0");
  EXPECT_THAT(lastReport("m", "OutOfService"), Is(R"({"monitorCrossRefID":"x1","stack":"CSTA"})"));
}

}  // namespace
}  // namespace pal::test
