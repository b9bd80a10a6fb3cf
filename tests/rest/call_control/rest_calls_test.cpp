/*
 * Checks placing, listing and cancelling calls through the server, and above all how a transfer
 * finds its end. Without a running monitor a transfer ends with the answer to its request; with
 * one it waits for events that name its dialogs, until they settle it or its time runs out. Tests
 * therefore call startMonitor before the transfer, and transferEvent sends through that monitor
 * "m". Ended transfers are cleared a little later, which is why time is advanced before live is
 * checked.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class RestCallsTest : public RestTest {
 protected:
  void startMonitor() {
    call("m", "monitorCalls");
    message(R"({"connection":"open"})", "m");
  }

  void transferEvent(std::string_view members) {
    message(concat(R"({"events":[{"name":"CTI_XFER_RES",)", members, "}]}"), "m");
  }
};

TEST_F(RestCallsTest, CallsArePlacedAndCancelledByTheServer) {
  // The mode is matched with its exact case: "callthrough" uses makeCall and only "callThrough"
  // uses registerCall. The caller defaults to the user's own sipUri, which is why removing it
  // below makes the call fail.
  call("a", "makeCall", R"({"destinationUri":"040 1234567","callMode":"callthrough"})");
  call("b", "makeCall", R"({"destinationUri":"-202","originatingUri":"203","callMode":"callThrough"})");
  call("c", "clearCall", R"({"callID":"d1"})");
  EXPECT_THAT(takeRequests(),
              ElementsAre("GET cti/makeCall?term=%2B49401234567%40pbx.example&orig=201%40pbx.example",
                          "GET cti/registerCall?term=202%40pbx.example&orig=203%40pbx.example", "GET cti/cancelCall"));
  respond("{}", "a");
  EXPECT_EQ(resultOf("a"), "0");
  for (const auto* id : {"b", "c"}) {
    respond(R"({"resultCode":"DENIED"})", id);
    EXPECT_EQ(resultOf(id), "DENIED");
  }

  section("user").removeChild("sipUri");
  call("a", "makeCall", R"({"destinationUri":"202"})");
  EXPECT_EQ(resultOf("a"), "MANDATORY_PARAMETER_MISSING");
}

TEST_F(RestCallsTest, MobileCallsAreListed) {
  call("q", "queryGSMCall");
  EXPECT_EQ(lastRequest().line, "GET cti/call");
  // The URI is always derived from the number: "old" is replaced by an empty text because its item
  // has no number.
  succeed(R"([{"name":"x","dialogId":"d1","number":"0401234567"},{"peerUri":"old","dialogId":"d2"}])");
  EXPECT_THAT(answerOf("q"), Is(R"({"gsmcall":[
      {"dialogId":"d1","number":"0401234567","peerUri":"sip:+49401234567@pbx.example"},{"peerUri":"","dialogId":"d2"}]})"));

  call("q", "queryGSMCall");
  respond("{}");
  EXPECT_EQ(resultOf("q"), "EmptyResponse");
}

TEST_F(RestCallsTest, WithoutAMonitorATransferEndsAtItsAnswer) {
  // Starting and then stopping the monitor shows that only a running one makes a transfer wait.
  startMonitor();
  call("s", "stopMonitor");
  // The timeout sent stays within bounds: 1234567 goes out as 180.
  for (const auto& [parameters, query] : std::to_array<std::array<std::string_view, 2>>({
           {R"({"callID":"a b","heldCall":"d2","responseTimeout":"030"})",
            "dialog=a%20b&secondDialog=d2&responseTimeout=5"},
           {R"({"dialogId":"d1","destinationUri":"202","responseTimeout":"1234567"})",
            "dialog=d1&target=202%40pbx.example&responseTimeout=180"},
       })) {
    call("t", "transferGSMCall", parameters);
    EXPECT_EQ(lastRequest().line, concat("PUT cti/transferCall?", query));
    succeed();
    EXPECT_EQ(resultOf("t"), "0");
  }
  // An empty second dialog counts as absent, and without a destination there is nothing to
  // transfer to.
  call("t", "transferGSMCall", R"({"dialogId":"d1","secondDialog":""})");
  EXPECT_EQ(resultOf("t"), "MANDATORY_PARAMETER_MISSING");
}

TEST_F(RestCallsTest, AnAttendedTransferFollowsItsEvents) {
  startMonitor();
  call("t", "transferGSMCall", R"({"dialogId":"d1","secondDialog":"d2"})");
  succeed();
  // The event matches because d1 appears as its second dialog; the report keeps d9 as its call.
  // While a held call is being joined, ringing is progress and not the end.
  transferEvent(R"("dialogId":"d9","secondDialog":"d1","response":"RINGING")");
  EXPECT_THAT(lastReport("t", "TransferStatus"), Is(R"({"callID":"d9","sipStatus":"180 Ringing","dialogId":"d9",
      "secondDialog":"d1","response":"RINGING","stack":"REST"})"));
  EXPECT_EQ(resultOf("t"), "pending");

  transferEvent(R"("dialogId":"d2","response":"CONNECTED")");
  EXPECT_THAT(answerOf("t"), Is(R"({"sipStatus":"200 OK","dialogId":"d2","response":"CONNECTED","stack":"REST"})"));
  // The transfer is already settled, so this event must add no second report.
  transferEvent(R"("dialogId":"d1","response":"TRYING")");
  EXPECT_THAT(takeProgress("t"), ElementsAre("TransferStatus"));
  advance(100ms);
  EXPECT_THAT(live(), ElementsAre("m"));
}

TEST_F(RestCallsTest, AnUnattendedTransferIsSettledOnlyByItsOwnCall) {
  startMonitor();
  call("a", "transferGSMCall", R"({"dialogId":"d1","destinationUri":"202"})");
  call("b", "transferGSMCall", R"({"dialogId":"d2","destinationUri":"202"})");
  // A null second dialog counts as none, so ringing settles this unattended transfer. Both
  // transfers go to 202, so only the dialog id can tell them apart.
  transferEvent(R"("dialogId":"d1","secondDialog":null,"response":"RINGING")");
  // A null failure is no failure, and TRYING leaves "b" waiting.
  transferEvent(R"("dialogId":"d2","response":"TRYING","failure":null)");
  EXPECT_THAT(takeProgress("a"), ElementsAre("TransferStatus"));
  EXPECT_THAT(answerOf("a"), Has(R"({"sipStatus":"180 Ringing"})"));
  EXPECT_EQ(resultOf("b"), "pending");

  // A failure text decides the outcome whatever the response says, and becomes the sipStatus.
  transferEvent(R"("dialogId":"d2","response":"DONE","failure":"486 Busy Here")");
  EXPECT_EQ(resultOf("b"), "Transfer failed");
  EXPECT_THAT(answerOf("b"), Has(R"({"sipStatus":"486 Busy Here"})"));
}

// A transfer hears the events that name one of its dialogs, and an ID that an ended transfer leaves is another's.
TEST_F(RestCallsTest, EachTransferHearsTheEventsOfItsOwnDialogs) {
  startMonitor();
  call("a", "transferGSMCall", R"({"dialogId":"d1","secondDialog":"d2"})");
  call("b", "transferGSMCall", R"({"dialogId":"d3","destinationUri":"202"})");
  call("c", "transferGSMCall", R"({"dialogId":"d2","destinationUri":"202"})");
  for (const auto* id : {"a", "b", "c"}) succeed("{}", id);
  // Dialog d2 belongs to both "a" and "c", so this one event must reach both. The next reaches "b"
  // through its second dialog.
  transferEvent(R"("dialogId":"d2","response":"TRYING")");
  transferEvent(R"("dialogId":"d9","secondDialog":"d3","response":"TRYING")");
  for (const auto* id : {"a", "b", "c"}) EXPECT_THAT(takeProgress(id), ElementsAre("TransferStatus")) << id;

  transferEvent(R"("dialogId":"d3","response":"DONE","failure":"486 Busy Here")");
  EXPECT_EQ(resultOf("b"), "Transfer failed");
  // Many more transfers come and go, and the record of their dialogs with them.
  for (int index = 0; index < 40; ++index) {
    const auto id = concat("x", index);
    call(id, "transferGSMCall", concat(R"({"dialogId":"e)", index, R"(","destinationUri":"202"})"));
    succeed("{}", id);
    transferEvent(concat(R"("dialogId":"e)", index, R"(","response":"FAILED")"));
  }
  // Gives the ended transfers time to be cleared before the id "b" is used again.
  advance(100ms);
  call("b", "transferGSMCall", R"({"dialogId":"d4","destinationUri":"202"})");
  succeed("{}", "b");
  takeProgress("b");
  // Dialog d3 belonged to the earlier "b". The new one under the same id has only d4 and must not
  // hear it.
  transferEvent(R"("dialogId":"d3","response":"TRYING")");
  EXPECT_THAT(takeProgress("b"), IsEmpty());
  transferEvent(R"("dialogId":"d4","response":"TRYING")");
  transferEvent(R"("dialogId":"d1","response":"TRYING")");
  EXPECT_THAT(takeProgress("b"), ElementsAre("TransferStatus"));
  EXPECT_THAT(takeProgress("a"), ElementsAre("TransferStatus"));
  EXPECT_THAT(live(), ElementsAre("m", "a", "c", "b"));
}

TEST_F(RestCallsTest, ACancelledTransferNeitherWaitsNorReports) {
  startMonitor();
  call("t", "transferGSMCall", R"({"dialogId":"d1","secondDialog":"d2"})");
  // The cancel comes before the answer to the request. The later success and events must neither
  // report nor settle anything, so the result stays pending while the transfer itself is gone.
  cancel("t");
  transferEvent(R"("dialogId":"d1","response":"TRYING")");
  succeed();
  transferEvent(R"("dialogId":"d2","response":"CONNECTED")");
  advance(10s);
  EXPECT_THAT(reportsOf("t"), IsEmpty());
  EXPECT_EQ(resultOf("t"), "pending");
  EXPECT_THAT(live(), ElementsAre("m"));

  // A refusal of its request is still its result.
  call("t", "transferGSMCall", R"({"dialogId":"d1","secondDialog":"d2"})");
  cancel("t");
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("t"), "DENIED");
  EXPECT_THAT(live(), ElementsAre("m"));
}

TEST_F(RestCallsTest, ATransferTimesOutOrIsRefused) {
  startMonitor();
  call("t", "transferGSMCall", R"({"dialogId":"d1","destinationUri":"202","responseTimeout":"30"})");
  succeed();
  // The wait is the 30 seconds asked for plus 1.5 seconds of margin: still pending at 31,499 ms,
  // over at 31,500 ms.
  advance(31'499ms);
  EXPECT_EQ(resultOf("t"), "pending");
  advance(1ms);
  EXPECT_EQ(resultOf("t"), "TIMEOUT");

  call("t", "transferGSMCall", R"({"dialogId":"d1","destinationUri":"202"})");
  // A refused request ends the transfer at once, since no events can be expected for it.
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("t"), "DENIED");
  EXPECT_THAT(live(), ElementsAre("m"));
}

}  // namespace
}  // namespace pal::test
