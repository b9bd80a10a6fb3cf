/*
 * Checks the operations that act on existing calls: clearing, muting, holding, transferring and
 * joining them to conferences. A test issues a request, looks at the primitives it sends, then
 * injects call events and reads the result and the list of live transactions. Several operations
 * take two steps, and the event that completes the first one triggers the second. A transaction
 * may outlive its result, so result and liveness are checked separately.
 */
#include <functional>
#include <tuple>

#include "main/core/shared_fields.hpp"
#include "support/voip_call_test.hpp"

namespace pal::test {
namespace {

class VoipCallControl : public VoipCallTest {
 protected:
  void transferStatus(std::string_view call_id, int status) {
    news(call_id, "CONFIRMED", concat(R"("last_status":)", status, R"(,"last_status_text":"Text")"),
         "TransferStatusEvent");
  }

  // Joins the ids in the order of the hangups: "BA" means that B was hung up before A. This stays
  // readable because the tests that use it have ids of one letter.
  std::string clearedCalls() const {
    std::string ids;
    for (const auto& hangup : callsOf("pjsip.hangup")) ids += hangup.argument.getChild("call_id").textView();
    return ids;
  }
};

// One row per operation. first_primitive is the one made to fail, so it must be a primitive whose
// refusal ends the operation when called with the shared parameters below.
struct Operation {
  const char* method;
  const char* first_primitive;
  const char* inactive = nullptr;  // The result without an account, for those that attach none.
};

constexpr auto kOperations = std::to_array<Operation>({
    {"monitorCalls", "register"},
    {"makeCall", "make_call"},
    {"pickupCall", "make_call"},
    {"acknowledgeCall", "answer_call"},
    {"answerCall", "answer_call"},
    {"deflectCall", "answer_call"},
    {"adoptCall", "feedback_call_state", "stack inactive"},
    {"acceptTransfer", "feedback_call_state", "stack inactive"},
    {"clearCall", "hangup"},
    {"cancelCall", "hangup"},
    {"muteCall", "mute"},
    {"holdCall", "hold"},
    {"retrieveCall", "reinvite"},
    {"alternateCall", "hold"},
    {"reconnectCall", "hangup"},
    {"consultationCall", "hold"},
    {"transferCall", "hold"},
    {"conferenceCall", "reinvite"},
});

TEST_F(VoipCallControl, EveryOperationFailsCleanly) {
  // One set of parameters serves all operations, so it has to contain what any of them demands.
  const auto* const parameters =
      R"({"stack":"VOIP","monitorUri":"m","callID":"A","heldCall":"B","destinationUri":"201","originatingUri":"202"})";
  for (const auto& [method, first_primitive, inactive] : kOperations) {
    SCOPED_TRACE(method);
    begin();
    // Without parameters the operation has to stop before it sends a primitive.
    call("x", method);
    EXPECT_EQ(resultOf("x"), "MANDATORY_PARAMETER_MISSING");
    EXPECT_THAT(takeCalls(), IsEmpty());

    returns(concat("pjsip.", first_primitive), {-2});
    call("x", method, parameters);
    EXPECT_EQ(resultOf("x"), "ENOENT: No such call identifier");
    EXPECT_THAT(live(), IsEmpty());

    // With the stack inactive an operation first tries to attach an account, and the failure of
    // newAccount becomes its result. adoptCall and acceptTransfer attach none and report "stack
    // inactive" instead.
    setActive("pjsip", false);
    returns("pjsip.newAccount", {-9});
    call("x", method, parameters);
    EXPECT_EQ(resultOf("x"), inactive != nullptr ? inactive : "E9: Failure 9");
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(VoipCallControl, NoLineBreakReachesAHeader) {
  // The strings are raw, so \r and \n reach the JSON parser as escapes and turn into real line
  // breaks there. In a SIP message such a break would begin a new header line. The last column
  // names the field that the error text blames.
  for (const auto& [method, parameters, refused] : std::initializer_list<std::array<const char*, 3>>{
           {"makeCall", R"({"destinationUri":"201","outgoingIdentity":"1\r\nX: y"})", "dst_uri"},
           {"answerCall", R"({"callID":"A","sessionKey":"SECRET\nX: y"})", "X-CollabSession"},
           {"pickupCall", R"({"destinationUri":"1","originatingUri":"2","callID":"R\nX: y"})", "Replaces"},
           {"clearCall", R"({"callID":"A","sipStatus":"486 No\nX: y"})", "reason"},
       }) {
    call("x", method, parameters);
    EXPECT_EQ(resultOf("x"), concat("EINVAL: line break in ", refused)) << method;
    // Each() also accepts an empty list, so an operation may clean up its listener or send nothing
    // at all, but no primitive may carry the text.
    EXPECT_THAT(takeCalls(), testing::Each("pjsip.stoplisten")) << method;
  }
}

TEST_F(VoipCallControl, StatusTextsAreSplit) {
  // The two operations read a status differently. acknowledgeCall looks for a separate number,
  // even after a leading word, so "SIP 182 Queued" gives 182, and falls back to 180 if there is
  // none. clearCall takes a number at the start and otherwise sends the whole text as the reason
  // with an empty code. "486Busy" therefore means 180 to the first and 486 to the second.
  for (const auto& [sipStatus, acknowledged, cleared] : std::initializer_list<std::array<const char*, 3>>{
           {"183 Session Progress", R"("code":183,"reason":"Session Progress")",
            R"("code":183,"reason":"Session Progress")"},
           {"603", R"("code":603)", R"("code":603)"},
           {"Busy", R"("code":180)", R"("code":"","reason":"Busy")"},
           {"SIP 182 Queued", R"("code":182,"reason":"Queued")", R"("code":"","reason":"SIP 182 Queued")"},
           {"486Busy", R"("code":180)", R"("code":486)"},
       }) {
    const auto parameters = concat(R"({"callID":"A","sipStatus":")", sipStatus, R"("})");
    call("x", "acknowledgeCall", parameters);
    EXPECT_THAT(argumentOf("answer_call"), Is(concat(R"({"call_id":"A",)", acknowledged, '}')));
    call("x", "clearCall", parameters);
    EXPECT_THAT(argumentOf("hangup"), Is(concat(R"({"call_id":"A",)", cleared, '}')));
  }
}

TEST_F(VoipCallControl, ClearMuteAndDeflectAnswerAtOnce) {
  // As with a stop, a return of 16 becomes moreInstances in the answer.
  returns("pjsip.hangup", {16});
  call("x", "clearCall", R"({"sharingInstance":"i","feature":"DND","callID":"A"})");
  EXPECT_THAT(argumentOf("hangup"), Is(R"({"call_id":"A","X-Feature":"DND","sharingInstance":"i"})"));
  EXPECT_THAT(answerOf("x"), Is(R"({"moreInstances":"true","stack":"VOIP"})"));

  call("x", "muteCall", R"({"callID":"A"})");
  EXPECT_THAT(answerOf("x"), Is(R"({"callID":"A","muted":"TRUE"})"));

  // The single pickupUri and the list are both given, and the list wins: 2 and 3 are stored as
  // sip:-2@pbx and sip:-3@pbx.
  call("x", "deflectCall",
       R"({"callID":"A","destinationUri":"300","pickupUri":"201","pickupUris":{"pickupUri":[2,3]}})");
  EXPECT_EQ(resultOf("x"), "0");
  EXPECT_THAT(argumentOf("answer_call"),
              Is(R"({"call_id":"A","code":302,"reason":"Moved Temporarily","Contact":"sip:300@pbx"})"));
  // The deflection has its result already but stays live for 5000 ms to keep those addresses
  // available.
  advance(4999ms);
  ASSERT_THAT(live(), ElementsAre("x"));
  EXPECT_THAT(association().findTransaction("x")->fields<PickupHandover>().pickup_uris,
              ElementsAre("sip:-2@pbx", "sip:-3@pbx"));
  advance(1ms);
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipCallControl, TheFirstEventDecidesAHold) {
  // Any first event settles the hold. A plain confirmation is a success even without LOCAL_HOLD,
  // and a failed re-INVITE gives its status as the result. If the call is gone the state is named,
  // and 481 with its text also reaches the answer as sipStatus.
  for (const auto& [state, members, expected, sipStatus] : std::initializer_list<std::array<const char*, 4>>{
           {"CONFIRMED", R"("last_status":200)", "0", ""},
           {"CONFIRMED", R"("current_transaction":{"method":"INVITE","role":"UAC","status":488})", "488", ""},
           {"DISCONNECTED", R"("last_status":300)", "Unexpected call state DISCONNECTED", ""},
           {"DISCONNECTED", R"("last_status":481,"last_status_text":"Gone")", "Unexpected call state DISCONNECTED",
            "481 Gone"},
       }) {
    call("h", "holdCall", R"({"callID":"A"})");
    news("A", state, members);
    EXPECT_EQ(resultOf("h"), expected);
    EXPECT_EQ(answerOf("h").getChild("sipStatus").textView(), sipStatus);
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(VoipCallControl, AlternateAndReconnectWaitForTheHeldCall) {
  for (const auto& [method, leave] : {std::pair("alternateCall", "pjsip.hold"), {"reconnectCall", "pjsip.hangup"}}) {
    begin();
    call("x", method, R"({"callID":"A","heldCall":"B"})");
    // The held call is retrieved at once, without waiting for news that A was held or hung up.
    EXPECT_THAT(takeCalls(), ElementsAre(leave, "pjsip.listen", "pjsip.reinvite"));
    EXPECT_THAT(argumentOf("reinvite"), Is(R"({"call_id":"B","opt":{"flag":"UNHOLD"}})"));
    // The end of A must not complete the operation, since it waits for B to become active.
    news("A", "DISCONNECTED");
    media("B", "ACTIVE");
    EXPECT_EQ(resultOf("x"), "0");
  }
  // If both parameters name the same call, holding it would work against the retrieval, so no hold
  // is sent.
  call("x", "alternateCall", R"({"callID":"B","heldCall":"B"})");
  EXPECT_THAT(callsOf("pjsip.hold"), IsEmpty());
}

TEST_F(VoipCallControl, WhichStatusEndsATransfer) {
  struct Row {
    const char* parameters;
    int status;
    const char* result;
    const char* cleared;
  };
  // Without heldCall the transfer is blind: 180 is not enough, 200 succeeds and clears A, and 486
  // fails and keeps A. awaitFinalResult "true" clears A even after 486, and "false" is content
  // with 183. With heldCall, 180 already succeeds and clears A and then B, but 183 does not.
  // retainCallOnFailure "true" makes 180 insufficient there as well.
  for (const auto& [parameters, status, expected, cleared] : std::initializer_list<Row>{
           {R"("destinationUri":"300")", 180, "pending", ""},
           {R"("destinationUri":"300")", 200, "0", "A"},
           {R"("destinationUri":"300")", 486, "Transfer failed", ""},
           {R"("destinationUri":"300","awaitFinalResult":"true")", 486, "Transfer failed", "A"},
           {R"("destinationUri":"300","awaitFinalResult":"false")", 183, "0", "A"},
           {R"("heldCall":"B")", 180, "0", "AB"},
           {R"("heldCall":"B")", 183, "pending", ""},
           {R"("heldCall":"B","holdActiveCall":"true")", 486, "Transfer failed", "AB"},
           {R"("heldCall":"B","retainCallOnFailure":"true")", 180, "pending", ""},
       }) {
    SCOPED_TRACE(concat(parameters, ' ', status));
    begin();
    call("t", "transferCall", concat(R"({"callID":"A",)", parameters, '}'));
    // Completes the hold that has to precede the REFER in a blind transfer.
    media("A", "LOCAL_HOLD");
    transferStatus("A", status);
    EXPECT_EQ(resultOf("t"), expected);
    EXPECT_EQ(clearedCalls(), cleared);
  }
}

TEST_F(VoipCallControl, ABlindTransferHoldsFirstAndLingers) {
  returns("pjsip.xfer", {1});
  call("t", "transferCall", R"({"callID":"A","destinationUri":"300"})");
  // A confirmation without LOCAL_HOLD is not enough here, unlike in holdCall: xfer has to wait
  // until the call is really on hold.
  news("A", "CONFIRMED");
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.listen", "pjsip.hold"));
  media("A", "LOCAL_HOLD");
  EXPECT_THAT(argumentOf("xfer"), Is(R"({"call_id":"A","dst_uri":"sip:300@pbx"})"));

  transferStatus("A", 180);
  EXPECT_THAT(lastReport("t", "TransferStatus"),
              Is(R"({"callID":"A","deviceID":"sip:200@pbx","sipStatus":"180 Text","stack":"VOIP"})"));
  // The final 204 completes the transfer, but the answer keeps the status reported before it, 180.
  transferStatus("A", 204);
  EXPECT_THAT(answerOf("t"), Is(R"({"sipStatus":"180 Text"})"));
  // After its result the transfer stays live for another 20000 ms.
  advance(19999ms);
  EXPECT_THAT(live(), ElementsAre("t"));
  advance(1ms);
  EXPECT_THAT(live(), IsEmpty());
}

// Cancelled in the first step, a pickup places no call, and a transfer sends no REFER after the hold.
TEST_F(VoipCallControl, ACancelledFirstStepLeadsNowhere) {
  // Each case pairs a request with the event that would complete its first step and so start the
  // second.
  const std::tuple<const char*, const char*, std::function<void()>> cases[] = {
      {"pickupCall", R"({"destinationUri":"202","originatingUri":"201","callID":"R","clearCall":"own"})",
       [&] { news("own", "DISCONNECTED"); }},
      {"transferCall", R"({"callID":"A","destinationUri":"300"})", [&] { media("A", "LOCAL_HOLD"); }},
      {"transferCall", R"({"callID":"A","heldCall":"B","holdActiveCall":"true"})", [&] { media("A", "LOCAL_HOLD"); }},
  };
  for (const auto& [method, parameters, first_step_done] : cases) {
    begin();
    call("x", method, parameters);
    // Discards the primitives of the first step, so that the check below sees just what follows
    // the cancellation.
    takeCalls();
    cancel("x");
    first_step_done();
    // The event finds the cancelled transaction, which removes its listener and goes no further.
    // No result is ever set, so it still reads "pending" although nothing is live.
    EXPECT_THAT(takeCalls(), ElementsAre("pjsip.stoplisten")) << method << parameters;
    EXPECT_EQ(resultOf("x"), "pending");
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(VoipCallControl, ATransferThatCannotStart) {
  // There is neither a destination nor a held call to transfer to.
  call("t", "transferCall", R"({"callID":"A","holdActiveCall":"true"})");
  EXPECT_EQ(resultOf("t"), "MANDATORY_PARAMETER_MISSING");

  call("t", "transferCall", R"({"callID":"A","destinationUri":"300"})");
  // The re-INVITE for the hold was refused, so the transfer ends with the status and text of that
  // transaction.
  news("A", "CONFIRMED", R"("current_transaction":{"method":"INVITE","role":"UAC","status":491,"status_text":"Wait"})");
  EXPECT_EQ(resultOf("t"), "491 Wait");

  // Here the hold succeeds and the transfer itself is refused; the return value becomes the result
  // code.
  returns("pjsip.xfer", {-7});
  call("t", "transferCall", R"({"callID":"A","destinationUri":"300"})");
  media("A", "LOCAL_HOLD");
  EXPECT_EQ(codeOf("t"), ResultCode(-7));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipCallControl, LosingACallEndsAnAttendedTransfer) {
  call("t", "transferCall", R"({"callID":"A","heldCall":"B"})");
  // The REFER goes out on the held call B and points it at the active call A.
  EXPECT_THAT(argumentOf("xfer_replaces"), Is(R"({"call_id":"B","dst_call_id":"A","options":"NO_REQUIRE_REPLACES"})"));
  // A is lost before any transfer status has arrived, so the transfer fails; the remaining call B
  // is cleared nevertheless.
  news("A", "DISCONNECTED");
  EXPECT_EQ(resultOf("t"), "DISCONNECTED");
  EXPECT_EQ(clearedCalls(), "B");

  call("u", "transferCall", R"({"callID":"C","heldCall":"D"})");
  // A status of 100 has come before the held call D ends. The transfer is then taken as
  // successful, and the answer gives that last status.
  transferStatus("D", 100);
  news("D", "DISCONNECTED");
  EXPECT_EQ(resultOf("u"), "0");
  EXPECT_THAT(answerOf("u"), Is(R"({"sipStatus":"100 Text"})"));
}

// The answer that still follows the held call comes first, and takes no news of a transfer: the transfer hears them
// all the same.
TEST_F(VoipCallControl, AListenerThatRefusesTheNewsDoesNotKeepThemFromTheNext) {
  call("a", "answerCall", R"({"callID":"B"})");
  call("t", "transferCall", R"({"callID":"A","heldCall":"B"})");
  transferStatus("B", 100);
  EXPECT_THAT(lastReport("t", "TransferStatus"), Has(R"({"callID":"B","sipStatus":"100 Text"})"));
  transferStatus("B", 200);
  EXPECT_EQ(resultOf("t"), "0");
  EXPECT_EQ(resultOf("a"), "pending");
}

TEST_F(VoipCallControl, ConferenceIdsGoRound) {
  // The incoming call is answered into the conference with the first drawn id, 1, while A gets an
  // intend call.
  call("x", "conferenceCall", R"({"incomingCall":"B","callID":"A","mute":"1"})");
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.answer_call", "pjsip.intend"));
  EXPECT_THAT(argumentOf("answer_call"), Is(R"({"call_id":"B","conference":1,"code":200,"reason":"OK","mute":"1"})"));
  // An id given by the caller is returned as it is and uses up no number, so the loop below goes
  // on with 2.
  call("x", "conferenceCall", R"({"callID":"A","conferenceID":"mine"})");
  EXPECT_THAT(answerOf("x"), Is(R"({"conferenceID":"mine"})"));
  for (int drawn = 1; drawn <= 99; ++drawn) {
    call("x", "conferenceCall", R"({"callID":"A"})");
    // The ids run from 1 to 99. For drawn = 1 the id is 2, for 98 it is 99, and for 99 it is 99 %
    // 99 + 1 = 1 again.
    ASSERT_THAT(answerOf("x"), Is(concat(R"({"conferenceID":)", drawn % 99 + 1, '}')));
  }
}

TEST_F(VoipCallControl, TheLastLegDecidesAConference) {
  call("x", "conferenceCall", R"({"heldCall":["A","B"]})");
  EXPECT_THAT(argumentOf("reinvite"), Is(R"({"call_id":"B","conference":1,"opt":{"flag":"UNHOLD"}})"));
  // The legs are sent in the order of the list and the last one, B, decides: A becoming active
  // leaves the result pending.
  media("A", "ACTIVE");
  EXPECT_EQ(resultOf("x"), "pending");
  media("B", "ACTIVE");
  EXPECT_EQ(resultOf("x"), "0");

  call("x", "conferenceCall", R"({"heldCall":"A","destinationUri":"300","codecs":"opus"})");
  EXPECT_THAT(argumentOf("make_call"), Is(R"({"conference":2,"dst_uri":"sip:300@pbx","codecs":"opus"})"));
  // The id 4 marks this as news of a different call from the one just dialled, whose index is 0.
  // Without it A could be taken for the new leg before N has made itself known.
  news("A", "CONFIRMED", R"("id":4,"media_status":"ACTIVE")");
  media("N", "ACTIVE");
  EXPECT_THAT(answerOf("x"), Has(R"({"callID":"N","destinationNumber":"300"})"));
  news("N", "DISCONNECTED");
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipCallControl, AConferenceReportsItsFirstRefusalAndSendsTheRest) {
  // The refusal of A's reinvite drops its listener, but B is still retrieved and 300 is still
  // dialled.
  returns("pjsip.reinvite", {-2});
  call("x", "conferenceCall", R"({"heldCall":["A","B"],"destinationUri":"300"})");
  EXPECT_THAT(takeCalls(),
              ElementsAre("pjsip.listen", "pjsip.reinvite", "pjsip.stoplisten", "pjsip.reinvite", "pjsip.make_call"));

  begin({.without = {"pjsip.intend"}});
  returns("pjsip.answer_call", {-9, -9});
  // The legs follow the order of the parameters, and the first refusal is the one reported. With
  // callID first, the absent intend gives ENOSYS. With incomingCall first, the -9 of answer_call
  // gives E9.
  call("x", "conferenceCall", R"({"callID":"A","incomingCall":"B"})");
  EXPECT_EQ(resultOf("x"), "Function not implemented [ENOSYS]");
  call("x", "conferenceCall", R"({"incomingCall":"B","callID":"A"})");
  EXPECT_EQ(resultOf("x"), "E9: Failure 9");
}

TEST_F(VoipCallControl, AServerConferenceHearsOfItsAudio) {
  given(R"({"server":{"sipProxy":"pbx","restServerUrl":"https://pbx/rest"}})");
  establish();
  // The call belongs to no server conference yet, so muting it sends the server nothing.
  call("x", "muteCall", R"({"callID":"A"})");
  EXPECT_THAT(takeRequests(), IsEmpty());

  // The two events together cause one CONNECTED request, and from then on a mute is reported to
  // the server too.
  news("A", "CONFIRMED", R"("media_status":"ACTIVE","media_cnt":1,"collabSession":"SECRET")");
  news("A", "CONFIRMED", R"("media_status":"ACTIVE","media_cnt":1,"rem_aud_cnt":1)");
  call("x", "muteCall", R"({"callID":"A"})");
  EXPECT_THAT(takeRequests(),
              ElementsAre("PUT collaboration/audio?info=CONNECTED", "PUT collaboration/audio?info=MUTED"));
  // The mute succeeds without waiting for a reply to the PUT.
  EXPECT_EQ(resultOf("x"), "0");
}

TEST_F(VoipCallControl, TheLocalLegsOfAMigratedCallEndSilently) {
  given(R"({"server":{"sipProxy":"pbx","restServerUrl":"https://pbx/rest"}})");
  establish();
  call("x", "conferenceCall", R"({"heldCall":"A","sessionKey":"SECRET"})");
  EXPECT_THAT(takeRequests(), ElementsAre(HasSubstr("migrateCall")));
  // The server's new call B replaces A, so both local legs are hung up, B first. "c" hears nothing
  // of it, since the conversation continues on the server.
  news("B", "CONNECTING", R"("replaced_call":"A")");
  EXPECT_EQ(clearedCalls(), "BA");
  EXPECT_THAT(takeProgress("c"), IsEmpty());
}

}  // namespace
}  // namespace pal::test
