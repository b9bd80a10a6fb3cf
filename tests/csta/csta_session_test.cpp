/*
 * Plays both ends of a CSTA session: a test asks for an operation, feeds in the server's answers
 * and compares what went out with what came back. The recorded sipcsta calls show how the session
 * fares: submit carries the INVITE or a service, release leads to the BYE, and close ends the
 * session. takeSent moves a cursor over the submits, so a later check sees just the new ones, and
 * its place in a test matters. An answer must carry the id of the operation that waits for it.
 * Tests that loop over cases call begin in each round, so no session or timer carries over.
 */
#include "csta_test.hpp"

namespace pal::test {
namespace {

using CstaSession = CstaTest;

TEST_F(CstaSession, OpensOnDemandAndFetchesTheFeaturesOnce) {
  // begin stores a csta section, which stands for features already fetched. With the section gone,
  // the clearCall is held back until the status and the features have been answered, so its
  // ClearConnection goes out last.
  association().removeChild("csta");
  ask("e", "clearCall", R"("callID":"7")");
  answer("e", "RequestSystemStatusResponse", R"("systemStatus":"normal")");
  answer("e", "GetCSTAFeaturesResponse", R"("supportedServices":{"a":""},"supportedEvents":{"b":""})");
  EXPECT_THAT(takeSent(), ElementsAre("INVITE", "GetCSTAFeatures", "ClearConnection"));
  EXPECT_THAT(takePersisted(), ElementsAre("server", "sip", "csta", "csta/supportedServices", "csta/supportedEvents"));

  // The second opening finds the features stored and goes from the INVITE to the MonitorStart
  // without GetCSTAFeatures. One of the two status answers says "other" and one names no status.
  // Together they lead to a single MonitorStart, and the section still reads "normal" afterwards.
  setActive("sipcsta", false);
  dial();
  answer("c", "RequestSystemStatusResponse", R"("systemStatus":"other")");
  answer("c", "RequestSystemStatusResponse");
  EXPECT_THAT(takeSent(), ElementsAre("INVITE", "MonitorStart"));
  EXPECT_THAT(section("csta"), Has(R"({"systemStatus":"normal"})"));
}

TEST_F(CstaSession, NamesTheAccountByTheBestSource) {
  // The rows run from the preferred source to none at all. In the first, both identification
  // domains have three letters ("abc", "bcd") and lose to the domainName "d"; in the second, the
  // four-letter "abcd" wins over the same domainName. Keep these lengths when changing the rows,
  // since they are what tells the two apart.
  for (const auto& [sections, expected] : std::initializer_list<std::array<const char*, 2>>{
           {R"({"identification":{"username":"u","domain":"abc","sipUri":"a@bcd"},"domain":{"domainName":"d"}})",
            "sip:u@d"},
           {R"({"identification":{"username":"u","domain":"abcd"},"domain":{"domainName":"d"}})", "sip:u@abcd"},
           {R"({"identification":{"sipUri":"a@bcde"}})", "sip:a@bcde"},
           {R"({"provisioning":{"MainNumber":"49","domainName":"p"}})", "sip:49@p"},
           {R"({"identification":{}})", "sip:"}}) {
    begin();
    given(sections);
    dial();
    EXPECT_EQ(section("sip").getAttr("our_uri"), expected);
  }
}

TEST_F(CstaSession, AnOpeningThatFailsGivesAResult) {
  given(R"({"server":{"cstaServer":"without.port"}})");
  ask("m", "monitorCalls", R"("monitorUri":"201")");
  // The failure is reported without an answer from the server. The monitor keeps its entry in the
  // stored section although no transaction is live any more.
  EXPECT_EQ(resultOf("m"), "-1");
  EXPECT_THAT(section("csta").getChild("monitors"), Is(R"({"m":""})"));
  EXPECT_THAT(live(), IsEmpty());

  // The submit that fails: the INVITE, GetCSTAFeatures, the MonitorStart, the MakeCall.
  for (const auto& codes : {std::initializer_list<int>{-5}, {0, -5}, {0, 0, -5}, {0, 0, 0, -5}}) {
    begin();
    association().removeChild("csta");
    // The submits take these codes in order, so the place of -5 picks the one that fails. With {0,
    // 0, -5}, the INVITE and GetCSTAFeatures pass and the MonitorStart is refused. The answers
    // below are therefore played only as far as the submits before them went through.
    returns("sipcsta.submit", codes);
    dial();
    if (codes.size() > 1) answer("c", "RequestSystemStatusResponse", R"("systemStatus":"normal")");
    if (codes.size() > 2) answer("c", "GetCSTAFeaturesResponse", R"("supportedServices":"")");
    // Here the call already has its own monitor t1 when the MakeCall fails. That monitor has to be
    // stopped and the session ended by a BYE before the final check can find nothing left.
    if (codes.size() > 3) {
      confirmMonitor("c", "t1");
      EXPECT_EQ(takeSent().back(), "MonitorStop");
      answer("c", "MonitorStopResponse");
      answerBye("c");
    }
    EXPECT_EQ(resultOf("c"), "ConnectionError") << codes.size();
    expectQuietEnd();
  }

  begin();
  association().removeChild("csta");
  dial();
  // With no features stored, a status answer without systemStatus ends the call. restoreMonitor
  // plays the same bare answer with features stored, and there the MonitorStart follows.
  answer("c", "RequestSystemStatusResponse");
  EXPECT_EQ(resultOf("c"), "RESULT_MISSING");
}

TEST_F(CstaSession, MakeCallOpensAnUnknownSessionAnewOnce) {
  startMonitor();
  dial();
  // The 481 costs the session, not yet the call: c stays pending, is told ReConnecting, and has
  // its MakeCall submitted a second time behind the MonitorStart of m.
  sipError("c", "481 Gone");
  answerBye("c");
  // The monitor opens the new session, and the call goes out in it.
  EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(1));
  answer("m", "RequestSystemStatusResponse");
  EXPECT_THAT(takeSent(), ElementsAre("MakeCall", "INVITE", "MonitorStart", "MakeCall"));
  EXPECT_THAT(takeProgress("c"), ElementsAre("ReConnecting"));
  EXPECT_EQ(resultOf("c"), "pending");
  confirmMonitor("m", "x2");

  // The one retry is spent, so the same error now becomes the result. The session is released all
  // the same, which makes the second release.
  sipError("c", "481 Gone");
  EXPECT_EQ(resultOf("c"), "481 Gone");
  EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(2));
}

TEST_F(CstaSession, ASipErrorEndsWhatTheOperationHadStarted) {
  setActive("sipcsta");
  // No device monitor runs here, so the consultation starts a temporary one, t1. The error must
  // undo that too: the MonitorStop goes out before the session is released under the id of c.
  ask("c", "consultationCall", R"("callID":"7","destinationUri":"203")");
  confirmMonitor("c", "t1");
  sipError("c", "500 Oops");
  EXPECT_THAT(takeSent(), ElementsAre("MonitorStart", "ConsultationCall", "MonitorStop"));
  EXPECT_EQ(resultOf("c"), "500 Oops");
  EXPECT_EQ(lastCall("sipcsta.release").id, "c");

  // Nothing goes into the released session, and nothing opens another.
  ask("a", "answerCall", R"("callID":"8","callToBeHeld":"7")");
  // The BYE of c is still unanswered during these two seconds. The new request may neither use the
  // closing session nor wait for its end, so it fails without a submit.
  advance(2s);
  EXPECT_EQ(resultOf("a"), "ConnectionError");
  EXPECT_THAT(takeSent(), IsEmpty());
  answerBye("c");
  expectQuietEnd();
}

TEST_F(CstaSession, StaysOpenWhileAnotherCallHasATemporaryMonitor) {
  setActive("sipcsta");
  dial("c1");
  confirmMonitor("c1", "t1");
  answer("c1", "MakeCallResponse", connection("callingDevice", "7"));
  // c2 has asked for its monitor but has no confirmation yet when c1 fails and stops t1. A release
  // at that moment would take the session from under c2, so the pending MonitorStart has to count
  // as a use of it.
  dial("c2");
  event("FailedEvent", connection("failedConnection", "7"), "t1");
  answer("c1", "MonitorStopResponse");
  EXPECT_THAT(callsOf("sipcsta.release"), IsEmpty());

  confirmMonitor("c2", "t2");
  answer("c2", "CSTAErrorCode", R"("operation":"invalidDestination")");
  answer("c2", "MonitorStopResponse");
  // c2 was the last user, so the release now comes, and under its id.
  EXPECT_EQ(lastCall("sipcsta.release").id, "c2");
  answerBye("c2");
  expectQuietEnd();
}

TEST_F(CstaSession, EveryOperationThatWaitsLearnsOfALoss) {
  for (const bool by_transport : {true, false}) {
    begin();
    given(R"({"featureCodes":{"PICKUP_CALL":"8"}})");
    startMonitor();
    ask("h", "holdCall", R"("callID":"7")");
    // This one waits for call 7 to be held before it can answer call 8, so it depends on an
    // operation that is itself still waiting. Both have to hear of the loss, whether the transport
    // reports it or the server rejects the session with a 481.
    ask("a", "answerCall", R"("callID":"8","callToBeHeld":"7")");
    ask("p", "pickupCall", R"("originatingUri":"1","destinationUri":"2","pickupDeviceUri":"201")");
    if (by_transport) {
      loseSession();
    } else {
      sipError("m", "481");
      answerBye("m");
    }
    for (const auto* id : {"h", "a", "p"}) EXPECT_EQ(resultOf(id), "ConnectionError") << id;
    restoreMonitor("x1");
    cancel("m");
    answerBye("m");
    expectQuietEnd();
  }
}

TEST_F(CstaSession, ARequestMadeInAnOutageGoesOutAfterwards) {
  startMonitor();
  setActive("sipcsta", false);
  ask("t", "transferCall", R"("callID":"7","heldCall":"8")");
  EXPECT_THAT(takeProgress("m"), ElementsAre("MonitorLost", "MonitorRestart"));
  restoreMonitor();
  // The first TransferCall is the attempt that met the outage. It is parked while the monitor
  // opens a new session, and goes out again behind the MonitorStart.
  EXPECT_THAT(takeSent(), ElementsAre("TransferCall", "INVITE", "MonitorStart", "MonitorStop", "TransferCall"));
  event("HeldEvent", connection("heldConnection", "7"), "x2");
  answer("t", "TransferCallResponse");
  EXPECT_EQ(resultOf("t"), "0");
  advance(1s);
  EXPECT_THAT(live(), ElementsAre("m"));

  // A call whose cancellation had to wait still hears of its end.
  placeCall();
  // The outage has to begin before the cancel. Then the ClearConnection cannot go out at once and
  // is sent after the monitor is back as x3, and the cleared event of x3 still reaches c.
  setActive("sipcsta", false);
  cancel("c");
  restoreMonitor("x3");
  EXPECT_EQ(takeSent().back(), "ClearConnection");
  event("ConnectionClearedEvent", connection("droppedConnection", "7"), "x3");
  EXPECT_THAT(takeProgress("c"), ElementsAre("ConnectionCleared"));

  setActive("sipcsta", false);
  // Parking relies on a monitor that will open the session again for that phone. Extension 300 has
  // none, as m watches 201, so the request is refused instead of parked.
  ask("other", "answerCall", R"("callID":"9","deviceID":"sip:300@pbx")");
  EXPECT_EQ(resultOf("other"), "-2");
}

TEST_F(CstaSession, AParkedRequestThatIsDroppedGivesAResultAndNeverGoesOut) {
  const std::initializer_list<std::function<void()>> mishaps = {
      [&] { advance(40s); },
      [&] { cancel("m"); },
      [&] { loseSession(); },
      [&] {
        setActive("sipcsta", false);
        // A second request that runs into the same outage drops the one parked before it.
        ask("h", "holdCall", R"("callID":"7")");
      },
      [&] {
        // The codes apply to the submits that restoreMonitor sets off: the MonitorStart passes and
        // the next submit fails.
        returns("sipcsta.submit", {0, -5});
        restoreMonitor("x1");
      },
  };
  for (const auto& mishap : mishaps) {
    begin(R"("cstaRequestTimeout":"600")");
    startMonitor();
    setActive("sipcsta", false);
    ask("a", "answerCall", R"("callID":"8")");
    mishap();
    EXPECT_EQ(resultOf("a"), "ConnectionError");
    // Discards what the mishap itself sent, so that the check below sees just the submits of the
    // later restart, where a dropped request must not turn up.
    takeSent();
    advance(40s);
    restoreMonitor();
    EXPECT_THAT(takeSent(), Not(Contains("AnswerCall")));
    EXPECT_THAT(live(), ElementsAre("m"));
  }
}

TEST_F(CstaSession, DetachEndsMonitorsAndCalls) {
  for (const bool refused : {false, true}) {
    begin();
    // The monitor watches 300 while the call comes from 201, so the call needs a monitor of its
    // own. The detach thus meets a device monitor and a temporary one in the same session.
    startMonitor("m", "300");
    dial();
    confirmMonitor("c", "t1");
    call("d", "detach");
    refused ? sipError("d", "500 Oops", "BYE") : answerBye("d");
    EXPECT_EQ(resultOf("d"), refused ? "500 Oops" : "0");
    EXPECT_EQ(resultOf("c"), "ConnectionError");
    advance(5s);
    EXPECT_THAT(live(), Not(Contains("d")));
    expectQuietEnd();
  }
}

// A monitor that starts while the detach releases the session waits for the end of that session, and then opens one
// of its own, which the detach leaves alone.
TEST_F(CstaSession, TheCloseAfterADetachSparesTheSessionOfALaterMonitor) {
  for (const bool bye_answered : {true, false}) {
    begin();
    startMonitor();
    call("d", "detach");
    ask("n", "monitorCalls", R"("monitorUri":"201")");
    EXPECT_THAT(takeSent(), IsEmpty());
    // The end of the old session comes either with the BYE answer or, without one, after five
    // seconds. In both cases the waiting monitor then sends its INVITE.
    bye_answered ? answerBye("d") : advance(5s);
    EXPECT_THAT(takeSent(), ElementsAre("INVITE")) << bye_answered;
    EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(1));
    answer("n", "RequestSystemStatusResponse");
    confirmMonitor("n", "x2");
    // When the BYE was answered, the detach's five seconds run out during this step, with the
    // session of n already open. A close that came now would hit the wrong session, so the count
    // must stay at one.
    advance(5s);
    EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(1)) << bye_answered;
    EXPECT_EQ(resultOf("n"), "0") << bye_answered;
  }
}

TEST_F(CstaSession, AClosingThatARequestCausesIsALossToTheMonitors) {
  const std::initializer_list<std::function<void()>> closings = {
      [&] {
        ask("h", "holdCall", R"("callID":"7")");
        sipError("h", "500 Oops", "INVITE");
      },
      [&] {
        ask("n", "monitorCalls", R"("monitorUri":"202")");
        answer("n", "CSTAErrorCode", R"("operation":"invalidDevice")");
        advance(10s);
      },
  };
  for (const auto& closing : closings) {
    begin();
    startMonitor();
    closing();
    // Tells the first case from the second by its address, which works because the loop takes the
    // elements by reference. The refused INVITE costs m its session; the refused monitor in the
    // second case concerns n alone.
    const bool of_session = &closing == closings.begin();
    const Texts lost = of_session ? Texts{"MonitorLost", "MonitorRestart"} : Texts{};
    EXPECT_EQ(takeProgress("m"), lost);
    EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(of_session ? 1 : 0));
  }
}

// However the layer comes to close the session, it closes it once, and each transaction hears of it once, or gives
// its own failure when the close is its own doing.
TEST_F(CstaSession, OneLossIsOneCloseAndOneReportEach) {
  struct Case {
    const char* what;
    std::function<void()> lose;
    const char* id;
    const char* result;
    std::size_t told;
  };
  const std::initializer_list<Case> cases = {
      {"a request parked on a monitor whose re-open fails at once",
       [&] {
         setActive("sipcsta", false);
         // The first code meets the HoldCall and the second the INVITE by which the monitor tries
         // to open the session again, so both failures fall within a single ask.
         returns("sipcsta.submit", {-2, -101});
         ask("h", "holdCall", R"("callID":"7")");
       },
       "c", "ConnectionError", 1},
      {"a loss without a timestamp, while another monitor opens anew",
       [&] {
         startMonitor("n", "202", "y1");
         loseSession();
         EXPECT_THAT(takeProgress("n"), ElementsAre("MonitorLost", "MonitorRestart"));
       },
       "c", "ConnectionError", 1},
      {"a refused INVITE of a request, while the monitor's re-open is refused at once",
       [&] {
         ask("h", "holdCall", R"("callID":"7")");
         // Set after the holdCall has been submitted, so that the -5 meets the re-open of the
         // monitor and not the request itself.
         returns("sipcsta.submit", {-5});
         sipError("h", "500 Oops", "INVITE");
       },
       "h", "500 Oops", 0},
  };
  for (const auto& [what, lose, id, expected, told] : cases) {
    begin();
    startMonitor();
    placeCall();
    lose();
    EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(1)) << what;
    EXPECT_EQ(resultOf(id), expected) << what;
    const auto reports = takeProgress(id);
    const auto progress_told = static_cast<std::size_t>(std::ranges::count(reports, "ConnectionError"));
    // Counts reports over both channels. For c the result is already ConnectionError, so its
    // progress must not repeat it; for h, which caused the close, the result is "500 Oops" and
    // neither channel may name a loss.
    EXPECT_EQ(progress_told + (resultOf(id) == "ConnectionError" ? 1 : 0), told) << what;
  }
}

TEST_F(CstaSession, HooksTouchOnlyAnOpenSession) {
  ask("b", "prepareBackground");
  ask("n", "checkNetworkChange");
  EXPECT_THAT(takeCalls(), IsEmpty());

  setActive("sipcsta");
  // The failing network check is reported to the caller as ConnectionError, while the background
  // hook still succeeds.
  returns("sipcsta.check_network", {-1});
  ask("b", "prepareBackground");
  ask("n", "checkNetworkChange");
  EXPECT_THAT(takeSent(), ElementsAre("RequestSystemStatus"));
  EXPECT_EQ(resultOf("b"), "0");
  EXPECT_EQ(resultOf("n"), "ConnectionError");
}

}  // namespace
}  // namespace pal::test

namespace pal::test {
namespace {

using CstaSessionEnd = CstaTest;

TEST_F(CstaSessionEnd, OneLossOfTwoMonitorsClosesOnceAndOpensOnce) {
  for (const auto* loss : {"", R"("timestamp":"5")"}) {
    begin();
    startMonitor();
    startMonitor("n", "202", "y1");
    loseSession(loss);
    EXPECT_THAT(callsOf("sipcsta.close"), testing::SizeIs(1)) << loss;
    EXPECT_THAT(takeSent(), ElementsAre("INVITE")) << loss;
    // Either monitor may be the one that opens the new session, so the id is read from the INVITE.
    // The other must not send an INVITE of its own, yet both start again in that session.
    answer(lastCall("sipcsta.submit").id, "RequestSystemStatusResponse");
    EXPECT_THAT(takeSent(), ElementsAre("MonitorStart", "MonitorStart")) << loss;
    EXPECT_THAT(log(), HasSubstr("already processed"));
  }
}

TEST_F(CstaSessionEnd, TwoDetachesSendOneByeAndBothAreAnswered) {
  startMonitor();
  call("d1", "detach");
  call("d2", "detach");
  EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(1));
  // The single BYE answer, addressed to d1, has to complete d2 as well, since d2 sent nothing that
  // could be answered.
  answerBye("d1");
  EXPECT_EQ(resultOf("d1"), "0");
  EXPECT_EQ(resultOf("d2"), "0");

  // And one that comes once the session has ended.
  call("d3", "detach");
  EXPECT_EQ(resultOf("d3"), "0");
  EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(1));
}

TEST_F(CstaSessionEnd, AnAdoptedOrAcceptedCallHearsOfALoss) {
  for (const auto* method : {"adoptCall", "acceptTransfer"}) {
    begin();
    startMonitor();
    placeCall("c", "71");
    ask("a", method, R"("callID":"71")");
    EXPECT_EQ(resultOf("a"), "0");
    loseSession();
    // The operation already has its result "0", so progress is the way left to tell it of the
    // loss.
    EXPECT_THAT(takeProgress("a"), ElementsAre("ConnectionError")) << method;
    EXPECT_THAT(log(), Not(HasSubstr("Not CSTA monitor"))) << method;
  }
}

TEST_F(CstaSessionEnd, TheLastMonitorsSessionEndsWithTheLastRequestThatUsesIt) {
  startMonitor();
  ask("e", "clearCall", R"("callID":"7")");
  cancel("m");
  // The clearCall is still unanswered, so the cancelled monitor leaves the release to it.
  EXPECT_THAT(callsOf("sipcsta.release"), IsEmpty());
  answer("e", "ClearConnectionResponse");
  EXPECT_EQ(lastCall("sipcsta.release").id, "e");
  answerBye("e");
  expectQuietEnd();

  // A call that listens on its own keeps no session: it ends with it.
  begin();
  startMonitor();
  ask("a", "answerCall", R"("callID":"8")");
  ask("s", "stopMonitor", R"("monitorUri":"201")");
  answer("s", "MonitorStopResponse");
  EXPECT_THAT(callsOf("sipcsta.release"), IsEmpty());
  answer("a", "AnswerCallResponse");
  EXPECT_EQ(lastCall("sipcsta.release").id, "a");
  answerBye("a");
  // The call had gone on listening for events after its answer, so the end of the session reaches
  // it as a loss.
  EXPECT_EQ(resultOf("a"), "ConnectionError");
  expectQuietEnd();
}

TEST_F(CstaSessionEnd, ARefusedMonitorAsksAgainWithoutDroppingTheOthers) {
  for (const auto* refusal : {"invalidDeviceID", "invalidCallState"}) {
    begin();
    startMonitor();
    ask("n", "monitorCalls", R"("monitorUri":"202")");
    answer("n", "CSTAErrorCode", concat(R"("operation":")", refusal, '"'));
    EXPECT_EQ(resultOf("n"), refusal);
    advance(10s);
    // The first MonitorStart and its repetition after ten seconds. A further 51 seconds then pass
    // without the session being closed or m being told of a loss.
    EXPECT_THAT(takeSent(), ElementsAre("MonitorStart", "MonitorStart"));
    answer("n", "CSTAErrorCode", concat(R"("operation":")", refusal, '"'));
    advance(10s);
    advance(41s);
    EXPECT_THAT(callsOf("sipcsta.close"), IsEmpty()) << refusal;
    EXPECT_THAT(takeProgress("m"), Not(Contains("MonitorLost"))) << refusal;
    confirmMonitor("n", "y1");
    EXPECT_THAT(takeProgress("n"), Contains("MonitorActive")) << refusal;
  }

  // Two refused at once ask again at once, in the one session.
  begin();
  startMonitor();
  for (const auto* id : {"n", "o"}) {
    ask(id, "monitorCalls", R"("monitorUri":"202")");
    answer(id, "CSTAErrorCode", R"("operation":"invalidDeviceID")");
  }
  advance(10s);
  EXPECT_THAT(takeSent(), ElementsAre("MonitorStart", "MonitorStart", "MonitorStart", "MonitorStart"));
  EXPECT_THAT(callsOf("sipcsta.close"), IsEmpty());
}

TEST_F(CstaSessionEnd, OneByePerSession) {
  // The server no longer knows the session, and then the client detaches.
  startMonitor();
  ask("a", "answerCall", R"("callID":"8")");
  sipError("a", "481 Gone");
  call("d", "detach");
  EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(1));
  ask("b", "answerCall", R"("callID":"9")");
  EXPECT_THAT(takeSent(), ElementsAre("AnswerCall"));
  // The session is being released after the 481, so this request is refused without a submit; the
  // AnswerCall above is that of a.
  EXPECT_EQ(resultOf("b"), "-2");
  answerBye("a");
  EXPECT_EQ(resultOf("d"), "0");

  // A monitor that the server refuses alone in its session begins a new one, and so does the next.
  begin();
  setActive("sipcsta");
  ask("m", "monitorCalls", R"("monitorUri":"201")");
  sipError("m", "500 Oops");
  EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(1));
  ask("n", "monitorCalls", R"("monitorUri":"202")");
  EXPECT_THAT(takeSent(), ElementsAre("MonitorStart"));
  answerBye("m");
  EXPECT_THAT(takeSent(), ElementsAre("INVITE"));
  // The INVITE was refused, so there is no session to end and no second release.
  sipError("n", "403 Forbidden", "INVITE");
  EXPECT_THAT(callsOf("sipcsta.release"), testing::SizeIs(1));
}

TEST_F(CstaSessionEnd, NothingOutlivesASessionThatHasEndedForGood) {
  // A call whose request was lost before the last monitor went.
  startMonitor();
  dial("c");
  loseSession();
  EXPECT_EQ(resultOf("c"), "ConnectionError");
  // The cancel meets a re-open whose INVITE is still unanswered. The session therefore opens first
  // and is then ended by a BYE, and the lost call c must not hold it.
  cancel("m");
  answer("m", "RequestSystemStatusResponse");
  answerBye("m");
  expectQuietEnd();

  // A call adopted after a detach.
  begin();
  startMonitor();
  placeCall("c", "71");
  call("d", "detach");
  answerBye("d");
  ask("a", "adoptCall", R"("callID":"71")");
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_THAT(takeProgress("a"), ElementsAre("ConnectionError"));
  expectQuietEnd();
}

}  // namespace
}  // namespace pal::test
