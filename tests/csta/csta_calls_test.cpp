/*
 * Plays whole calls against a scripted server and checks the requests sent, the progress reported
 * and the final result. A test opens a monitor first or leaves that to the operation, then feeds
 * answers by transaction id and events by monitor reference. The two meet in the callID: a call is
 * followed once an answer or an event has given it one. Taking the progress or the sent requests
 * empties that list, so each such check covers only what came since the previous one, and time
 * moves only through advance().
 */
#include "csta_test.hpp"
#include "main/core/shared_fields.hpp"

namespace pal::test {
namespace {

class CstaCalls : public CstaTest {
 protected:
  // The answering device is fixed to 202, the number that dial() calls. Where the user's own phone
  // answers, a test has to write the event itself.
  void establish(std::string_view call_id, std::string_view monitor = "x1") {
    event("EstablishedEvent", connection("establishedConnection", call_id) + party("answeringDevice", "202"), monitor);
  }

  // Phone 201 picks up a call from 300 that rings at 202.
  void pickUp() { ask("p", "pickupCall", R"("originatingUri":"300","destinationUri":"202","pickupDeviceUri":"201")"); }
};

// Without a monitor for 201 the operation has to send INVITE, MonitorStart and MakeCall in turn,
// each waiting for the answer to the one before. The monitor is then its own to stop.
TEST_F(CstaCalls, ACallOfAnUnwatchedPhoneBringsItsOwnMonitor) {
  dial("c", R"(,"autoOriginate":"doNotPrompt")");
  answer("c", "RequestSystemStatusResponse");
  confirmMonitor("c", "t1");
  EXPECT_THAT(lastSent(), Is(R"({"callingDevice":"sip:201@pbx","calledDirectoryNumber":"sip:202@pbx",
      "autoOriginate":"doNotPrompt"})"));
  answer("c", "MakeCallResponse", connection("callingDevice", "7"));
  EXPECT_THAT(lastReport("c", "Initiated"), Is(R"({"callID":"7","deviceID":"sip:201@pbx","stack":"CSTA"})"));
  event("DeliveredEvent", connection("connection", "7", "202"), "t1");
  // This reference belongs to no monitor of the operation, so the event must not add a second
  // Delivered to the progress checked below.
  event("DeliveredEvent", connection("connection", "7", "202"), "a second monitor");
  // The right monitor but the wrong call: the result has to stay pending until call 7 itself is
  // established.
  establish("another call", "t1");
  EXPECT_EQ(resultOf("c"), "pending");
  establish("7", "t1");
  EXPECT_EQ(resultOf("c"), "SUCCESS");
  EXPECT_THAT(answerOf("c"), Is(R"({"callID":"7","deviceID":"sip:201@pbx","callDirection":"OUTBOUND",
      "answeringUri":"sip:202@pbx","answeringNumber":"202"})"));
  EXPECT_THAT(takeProgress("c"), ElementsAre("Initiated", "Delivered", "Established"));

  // Its poll stays unanswered, and it still hears the call in the next session.
  advance(880s);
  // This answers the second INVITE, sent after the poll got no reply. The list below holds a
  // single MonitorStart, so the reference t1 stays valid across the two sessions.
  answer("c", "RequestSystemStatusResponse");
  event("HeldEvent", connection("heldConnection", "7") + party("holdingDevice", "201"), "t1");
  EXPECT_THAT(lastReport("c", "Held"), Has(R"({"holdingParty":"local"})"));
  // The end of the call also ends the need for the monitor, hence the MonitorStop, and after it
  // the session is closed.
  event("ConnectionClearedEvent", connection("droppedConnection", "7"), "t1");
  EXPECT_THAT(takeSent(),
              ElementsAre("INVITE", "MonitorStart", "MakeCall", "RequestSystemStatus", "INVITE", "MonitorStop"));
  answer("c", "MonitorStopResponse");
  answerBye("c");
  expectQuietEnd();
}

// The identity travels as a dial prefix: 12 and 202 become ##12*202. The prefix must come off
// again wherever the number is reported.
TEST_F(CstaCalls, AnOutgoingIdentityIsDialledButNotShown) {
  startMonitor();
  dial("c", R"(,"outgoingIdentity":"12")");
  EXPECT_THAT(lastSent(), Has(R"({"calledDirectoryNumber":"sip:##12*202@pbx"})"));
  // Comes before the MakeCall answer has named call 7, so no Established appears in the progress
  // and the later failure decides the result.
  establish("7");
  answer("c", "MakeCallResponse", connection("callingDevice", "7"));
  // The server echoes the dialled form, prefix included, while the answer must show plain 202.
  event("FailedEvent", connection("failedConnection", "7") + party("calledDevice", "##12*202"));
  EXPECT_THAT(takeProgress("c"), ElementsAre("Initiated", "ConnectionCleared"));
  EXPECT_EQ(resultOf("c"), "FAILED");
  EXPECT_THAT(answerOf("c"), Has(R"({"destinationUri":"sip:202@pbx"})"));

  ask("k", "consultationCall", R"("callID":"7","destinationUri":"203","outgoingIdentity":"12")");
  EXPECT_THAT(lastSent(),
              Is(concat('{', connection("existingCall", "7"), R"(,"consultedDevice":"sip:##12*203@pbx"})")));
  // The consultation has its own call: the report names 8 from initiatedCall, not the existing
  // call 7.
  answer("k", "ConsultationCallResponse", connection("initiatedCall", "8"));
  EXPECT_THAT(lastReport("k", "Initiated"), Is(R"({"callID":"8","deviceID":"sip:201@pbx"})"));
}

// A pickup is sent as an ordinary MakeCall to star, code, star, number: code 8 and phone 202 give
// *8*202. Without a configured code there is nothing to dial and the request fails at once.
TEST_F(CstaCalls, APickupDialsTheFeatureCodeAndKeepsItsParties) {
  startMonitor();
  pickUp();
  EXPECT_EQ(resultOf("p"), "ENOSYS: no featurecode PICKUP_CALL");
  given(R"({"featureCodes":{"PICKUP_CALL":"8"}})");
  pickUp();
  EXPECT_THAT(lastSent(), Is(R"({"callingDevice":"sip:201@pbx","calledDirectoryNumber":"sip:*8*202@pbx"})"));
  answer("p", "MakeCallResponse", connection("callingDevice", "7"));
  establish("7");
  // Although 201 dialled, the call is reported as inbound from 300 to 202, the parties of the
  // request and not those of the MakeCall.
  EXPECT_THAT(answerOf("p"), Is(R"({"callID":"7","deviceID":"sip:201@pbx","callDirection":"INBOUND",
      "originatingUri":"sip:300@pbx","originatingNumber":300,"destinationUri":"sip:202@pbx","destinationNumber":202})"));
}

// An empty answer carries no identifier. Whether the operation survives depends on whether a later
// event can still be matched to it.
TEST_F(CstaCalls, AnEmptyAnswerEndsOnlyACallThatNoEventCouldName) {
  setActive("sipcsta");
  dial("unmonitored");
  // Without a cross reference no event could be assigned to the monitor, so the call ends before
  // it is dialled.
  answer("unmonitored", "MonitorStartResponse");
  EXPECT_EQ(resultOf("unmonitored"), "RESULT_MISSING");

  startMonitor();
  // Both calls are dialled from the same phone and get the same empty answer; only the outgoing
  // identity tells them apart.
  dial("deaf", R"(,"outgoingIdentity":"12")");
  dial("c");
  answer("deaf", "MakeCallResponse");
  answer("c", "MakeCallResponse");
  EXPECT_EQ(resultOf("deaf"), "RESULT_MISSING");
  EXPECT_THAT(live(), ElementsAre("m", "c"));
  // Call 7 goes to the one dialled call still alive. The missing result was then already reported
  // as progress, and the final result is none.
  establish("7");
  EXPECT_THAT(takeProgress("c"), ElementsAre("RESULT_MISSING", "Established"));
  EXPECT_EQ(resultOf("c"), "none");
}

// What a cancel has to undo is known only when the outstanding request is answered, so the cancel
// is held back until then. Each stage below expects just the request that ends what was begun.
TEST_F(CstaCalls, ACancellationWaitsUntilItCanBeCarriedOut) {
  dial("opening");
  cancel("opening");
  // The session comes up, but neither a MonitorStart nor a MakeCall may follow.
  answer("opening", "RequestSystemStatusResponse");
  EXPECT_THAT(takeSent(), ElementsAre("INVITE"));

  dial("monitoring");
  // Cancelling through a cancelCall that names the transaction has the same effect as a direct
  // cancel.
  ask("x", "cancelCall", R"("transactionID":"monitoring")");
  // MonitorStop needs the reference t1, which arrives only with this answer.
  confirmMonitor("monitoring", "t1");
  EXPECT_THAT(takeSent(), ElementsAre("MonitorStart", "MonitorStop"));

  startMonitor();
  dial("dialling");
  cancel("dialling");
  // ClearConnection needs the callID, which only this answer supplies.
  answer("dialling", "MakeCallResponse", connection("callingDevice", "7"));
  EXPECT_THAT(takeSent(), ElementsAre("MakeCall", "ClearConnection"));
  for (const auto* id : {"opening", "monitoring", "dialling"}) EXPECT_EQ(resultOf(id), "CANCELED") << id;
}

// Neither call has a callID when the session goes, so a pending cancel has nothing to clear. If it
// stayed pending, it could seize the next call that shows up and hang up a stranger's.
TEST_F(CstaCalls, CancellingACallThatWasLostUnnamedClearsNoOtherCall) {
  startMonitor();
  dial("before");
  dial("after");
  cancel("before");
  loseSession();
  restoreMonitor("x1");
  // Call 9 rings at the same phone after the restart and is the one a leftover cancel would hit.
  event("DeliveredEvent", connection("connection", "9") + party("alertingDevice", "201"));
  EXPECT_THAT(takeSent(), Not(Contains("ClearConnection")));
  EXPECT_EQ(resultOf("before"), "ConnectionError");
  EXPECT_EQ(resultOf("after"), "ConnectionError");
  EXPECT_THAT(live(), ElementsAre("m"));
}

// After a successful clearing the server's own event gets 150 ms to arrive. If it does not, the
// stack reports the end itself, and either way the follower hears of it once.
TEST_F(CstaCalls, ClearingTellsTheCallOnceWhenTheServerDoesNot) {
  startMonitor();
  placeCall();
  ask("x", "cancelCall", R"("transactionID":"c")");
  EXPECT_THAT(lastSent(), Is(concat('{', connection("connectionToBeCleared", "7"), '}')));
  answer("x", "ClearConnectionResponse");
  // One millisecond short of the wait, so the call must still be pending.
  advance(149ms);
  EXPECT_EQ(resultOf("c"), "pending");
  advance(121s);
  EXPECT_EQ(resultOf("c"), "CANCELED");
  EXPECT_THAT(answerOf("c"), Has(R"({"releasingNumber":"201","cause":"normalClearing"})"));
  EXPECT_THAT(takeProgress("c"), ElementsAre("ConnectionCleared"));
  EXPECT_THAT(live(), ElementsAre("m"));

  placeCall("told", "8");
  ask("x", "clearCall", R"("callID":"8")");
  answer("x", "ClearConnectionResponse");
  // The event beats the wait, and the second that follows must not bring another
  // ConnectionCleared.
  event("ConnectionClearedEvent", connection("droppedConnection", "8"));
  advance(1s);
  EXPECT_THAT(takeProgress("told"), ElementsAre("ConnectionCleared"));

  placeCall("forgotten", "9");
  ask("y", "clearCall", R"("callID":"9")");
  // The server does not know the call any more, so no event can be expected: the call ends at
  // once, while the requester still gets the error.
  answer("y", "CSTAErrorCode", R"("stateIncompatibility":"NoConnectionToClear")");
  EXPECT_EQ(resultOf("y"), "NoConnectionToClear");
  EXPECT_EQ(resultOf("forgotten"), "CANCELED");
}

// The call may continue under a new identifier, end as the primary of two joined calls, or end as
// the secondary.
TEST_F(CstaCalls, ATransferEndsTheCallInOneOfThreeWays) {
  startMonitor();
  const auto parties = party("transferringDevice", "202") + party("transferredToDevice", "203");
  placeCall("goes on", "7");
  establish("7");
  // The item maps old call 7 to new call 70 at 201. Party 202 hands over to 203, so newCall runs
  // from 201 to 203 and 202 is the one that releases.
  event("TransferedEvent", connection("primaryOldCall", "7") + parties + R"(,"transferredConnections":{"item":{
      "oldConnection":{"callID":"7"},"newConnection":{"callID":"70"},"endpoint":{"deviceID":"sip:201@pbx"}}})");
  EXPECT_THAT(lastReport("goes on", "Transferred").getChild("newCall"), Is(R"({"callID":"70","deviceID":"sip:201@pbx",
      "originatingUri":"sip:201@pbx","originatingNumber":201,"destinationUri":"sip:203@pbx","destinationNumber":203,
      "callDirection":"OUTBOUND","stack":"CSTA"})"));
  EXPECT_THAT(lastReport("goes on", "ConnectionCleared"), Has(R"({"callID":"7","releasingNumber":"202"})"));
  // The old transaction ended with call 7; call 70 needs a transaction of its own.
  ask("new", "acceptTransfer", R"("callID":"70")");
  event("EstablishedEvent", connection("establishedConnection", "70") + party("answeringDevice", "201"));
  EXPECT_EQ(childNames(lastReport("new", "Established")).back(), "stack");
  // Here 201 itself answers, and the report names no answering party.
  EXPECT_FALSE(lastReport("new", "Established").hasChild("answeringUri"));

  placeCall("first", "8");
  placeCall("second", "9");
  // Two old calls and no new connection: the primary reports the transfer and then its end, the
  // secondary only its end. The releasing numbers differ as well, 201 for call 8 and 202 for call
  // 9.
  event("TransferredEvent",
        concat(connection("primaryOldCall", "8"), ',', connection("secondaryOldCall", "9"), parties));
  EXPECT_THAT(takeProgress("first"), ElementsAre("Transferred", "ConnectionCleared"));
  EXPECT_THAT(lastReport("first", "ConnectionCleared"), Has(R"({"callID":"8","releasingNumber":"201"})"));
  EXPECT_THAT(takeProgress("second"), ElementsAre("ConnectionCleared"));
  EXPECT_THAT(answerOf("second"), Has(R"({"releasingNumber":"202"})"));
}

// The hold goes out first and the answer follows when the hold succeeds, fails or stays silent for
// 2 s. A failed hold must not keep the phone ringing, but it does show in the final result.
TEST_F(CstaCalls, AnsweringWaitsForTheHoldButNotForLong) {
  const std::initializer_list<std::pair<std::function<void()>, const char*>> courses = {
      {[&] { answer("a", "HoldCallResponse"); }, "none"},
      {[&] { advance(2s); }, "none"},
      {[&] {
         answer("a", "CSTAErrorCode", R"("operation":"")");
         advance(10s);
       },
       "RESULT_MISSING"},
  };
  for (const auto& [course, expected] : courses) {
    begin();
    startMonitor();
    ask("a", "answerCall", R"("callID":"8","callToBeHeld":"7")");
    EXPECT_THAT(lastSent(), Is(concat('{', connection("callToBeHeld", "7"), '}')));
    course();
    EXPECT_THAT(lastSent(), Is(concat('{', connection("callToBeAnswered", "8"), '}')));
    answer("a", "AnswerCallResponse");
    event("DeliveredEvent", connection("connection", "8"));
    establish("8");
    // Long enough for a leftover hold timer to fire; a second AnswerCall would show in the list
    // below.
    advance(60s);
    EXPECT_THAT(takeSent(), ElementsAre("HoldCall", "AnswerCall"));
    EXPECT_THAT(takeProgress("a"), ElementsAre("Initiated", "Established"));
    EXPECT_EQ(resultOf("a"), expected);
  }
  // Both submits are refused, for the hold and for the answer behind it, so the operation ends as
  // a lost connection once the 2 s are over.
  returns("sipcsta.submit", {-5, -5});
  ask("unsent", "answerCall", R"("callID":"9","callToBeHeld":"8")");
  advance(2s);
  EXPECT_EQ(resultOf("unsent"), "ConnectionError");
}

// The queued answer must be dropped on cancel, whether the hold succeeds or fails. Otherwise the
// client would be connected to a call it had given up.
TEST_F(CstaCalls, AnAnswerCancelledBehindItsHoldIsNeverSent) {
  for (const auto& [hold_answer, members] :
       {std::pair("HoldCallResponse", ""), std::pair("CSTAErrorCode", R"("operation":"")")}) {
    begin();
    startMonitor();
    ask("a", "answerCall", R"("callID":"8","callToBeHeld":"7")");
    cancel("a");
    answer("a", hold_answer, members);
    // Outlasts the 2 s after which an answer would go out without the hold's reply.
    advance(60s);
    EXPECT_THAT(takeSent(), ElementsAre("HoldCall")) << hold_answer;
    EXPECT_THAT(takeProgress("a"), IsEmpty());
    EXPECT_NE(resultOf("a"), "0");
    EXPECT_THAT(live(), Not(Contains("a")));
  }
}

// Adopting sends nothing to the server. It gives its result at once and stays alive to report, but
// only for a call that an event has already made known.
TEST_F(CstaCalls, AnAdoptedCallIsFollowedAndNoOther) {
  startMonitor();
  ask("a", "adoptCall", R"("callID":"7")");
  EXPECT_EQ(resultOf("a"), "No such call identifier");
  event("OriginatedEvent", connection("originatedConnection", "7"));
  ask("a", "adoptCall", R"("callID":"7")");
  EXPECT_EQ(resultOf("a"), "0");
  event("DeliveredEvent", connection("connection", "7") + party("callingDevice", "300"));
  // A repeated Delivered for the same call adds no second report.
  event("DeliveredEvent", connection("connection", "7") + party("callingDevice", "201"));
  event("ConnectionClearedEvent", connection("droppedConnection", "7"));
  EXPECT_THAT(takeProgress("a"), ElementsAre("Delivered", "ConnectionCleared"));

  // The call is over, so there is nothing to follow.
  ask("late", "adoptCall", R"("callID":"7")");
  // A finished call is still known by its identifier, so adopting it succeeds instead of failing
  // like the unknown one above, and the transaction ends immediately.
  EXPECT_EQ(resultOf("late"), "0");
  EXPECT_THAT(live(), Not(Contains("late")));
  establish("8");
  EXPECT_THAT(takeProgress("late"), IsEmpty());
  EXPECT_THAT(takeSent(), IsEmpty());
}

// The follower only adopted the call and sent no request for it, so the end has to reach it
// through the shared knowledge of calls.
TEST_F(CstaCalls, WhoFollowsACallHearsOfItsEndByEveryRoad) {
  const std::initializer_list<std::pair<const char*, std::function<void()>>> roads = {
      {"its own event", [&] { event("ConnectionClearedEvent", connection("droppedConnection", "7")); }},
      {"a snapshot that no longer lists it",
       [&] {
         // By now the periodic snapshot is due; its empty list means that call 7 is gone.
         advance(840s);
         answer("m", "SnapshotDeviceResponse", R"("crossRefIDorSnapshotData":{"snapshotData":""})");
       }},
      {"a clearing that the server does not follow with an event",
       [&] {
         ask("x", "clearCall", R"("callID":"7")");
         answer("x", "ClearConnectionResponse");
         advance(150ms);
       }},
      {"a clearing of a call that the server no longer has",
       [&] {
         ask("x", "clearCall", R"("callID":"7")");
         // No time passes here, unlike in the road before: this error alone proves the end.
         answer("x", "CSTAErrorCode", R"("stateIncompatibility":"NoConnectionToClear")");
       }},
  };
  for (const auto& [road, end] : roads) {
    begin();
    startMonitor();
    // The snapshot road depends on the server listing this service.
    section("csta")
        .getChild("supportedServices")
        .appendChild(elementOf(R"({"snapshotDevice":""})", "snapshotServList"));
    event("OriginatedEvent", connection("originatedConnection", "7"));
    ask("a", "adoptCall", R"("callID":"7")");
    end();
    EXPECT_THAT(takeProgress("a"), ElementsAre("ConnectionCleared")) << road;
    // Lets the clearing transactions run out, so that only the monitor remains.
    advance(121s);
    EXPECT_THAT(live(), ElementsAre("m")) << road;
  }
}

// Each row is run twice: with an empty callID, which must be refused without sending anything, and
// with call 7, which must send exactly one request.
TEST_F(CstaCalls, EachControlOperationSendsItsRequest) {
  struct Case {
    std::string method, parameters, service, request;
  };
  // The stored device is 300, not the user's 201. Requests must take it from here, and the held
  // call 8, which is not stored, is addressed at the same device.
  given(R"({"csta":{"calls":{"7":{"callID":"7","deviceID":"sip:300@pbx"}}}})");
  setActive("sipcsta");
  const auto active = connection("activeCall", "7", "300");
  const auto held = connection("heldCall", "8", "300");
  const std::string with_held = R"(,"heldCall":"8")";
  // Names a destination and a held call together; the destination wins and selects the single-step
  // service. The number 089 123456 is sent as +4989123456.
  const std::string with_destination = R"(,"destinationUri":"089 123456","heldCall":"8")";
  const std::string number = R"(":"sip:+4989123456@pbx")";
  // An alternateCall whose held call is the active call itself has nothing to swap with, so it
  // becomes a RetrieveCall.
  for (const auto& [method, parameters, service, request] : std::initializer_list<Case>{
           {"holdCall", "", "HoldCall", connection("callToBeHeld", "7", "300")},
           {"retrieveCall", "", "RetrieveCall", connection("callToBeRetrieved", "7", "300")},
           {"generateDigits", R"(,"digits":"1#")", "GenerateDigits",
            connection("connectionToSendDigits", "7", "300") + R"(,"charactersToSend":"1#")"},
           {"deflectCall", with_destination, "DeflectCall",
            connection("callToBeDiverted", "7", "300") + ",\"newDestination" + number},
           {"transferCall", with_destination, "SingleStepTransferCall", active + ",\"transferredTo" + number},
           {"transferCall", with_held, "TransferCall", held + ',' + active},
           {"conferenceCall", with_destination, "SingleStepConferenceCall", active + ",\"deviceToJoin" + number},
           {"conferenceCall", with_held, "ConferenceCall", held + ',' + active},
           {"alternateCall", with_held, "AlternateCall", held + ',' + active},
           {"alternateCall", R"(,"heldCall":"7")", "RetrieveCall", connection("callToBeRetrieved", "7", "300")},
           {"reconnectCall", with_held, "ReconnectCall", active + ',' + held},
       }) {
    ask("o", method, R"("callID":"")" + parameters);
    EXPECT_EQ(resultOf("o"), "MANDATORY_PARAMETER_MISSING") << service;
    ask("o", method, R"("callID":"7")" + parameters);
    EXPECT_THAT(takeSent(), ElementsAre(service));
    EXPECT_THAT(lastSent(), Is('{' + request + '}'));
    answer("o", service + "Response");
    EXPECT_EQ(resultOf("o"), "0") << service;
  }
  // With neither a destination nor a held call, no transfer service can be chosen.
  ask("o", "transferCall", R"("callID":"7")");
  EXPECT_EQ(resultOf("o"), "MANDATORY_PARAMETER_MISSING");
}

// The transaction outlives its successful answer by 6 s, during which its fields tell where the
// call went and who may pick it up.
TEST_F(CstaCalls, AHandOverStaysVisibleForThePickupWindow) {
  setActive("sipcsta");
  ask("d", "deflectCall", R"("callID":"7","destinationUri":"202","pickupUri":"203")");
  answer("d", "DeflectCallResponse");
  advance(5999ms);
  // A reference into the transaction, so it is read before the last millisecond ends that
  // transaction.
  const auto& handover = association().findTransaction("d")->fields<PickupHandover>();
  // The pickup address carries a dash before the number, the transfer address does not.
  EXPECT_EQ(handover.pickup_uri, "sip:-203@pbx");
  EXPECT_EQ(handover.transfer_uri, "sip:202@pbx");
  advance(1ms);
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
