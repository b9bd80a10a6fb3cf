/*
 * Checks the monitor for the user's calls: its subscription, the mapping of call and transfer
 * events to report names, and its end. The fixture opens the monitor "m" before each test, and
 * event feeds it one server event at a time. Reports are read with lastReport, or removed as a
 * list of names with takeProgress.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class RestCallMonitorTest : public RestTest {
 protected:
  RestCallMonitorTest() {
    call("m", "monitorCalls");
    message(R"({"connection":"open"})", "m");
  }

  void event(std::string_view members) { message(concat(R"({"events":[{)", members, "}]}"), "m"); }
};

TEST_F(RestCallMonitorTest, SubscribesToCallsAndReportsThem) {
  EXPECT_THAT(lastRequest().body.getChild("filters"), IsJson(R"([{"name":"CTI"}])"));
  EXPECT_EQ(resultOf("m"), "0");

  // The number gains a plus sign for the URI and becomes 0401234567 in national form, with 49
  // replaced by 0.
  event(R"("name":"CTI_CALL_DIALOG","dialogId":"d1","direction":"in","number":"49401234567","status":"CONNECTED")");
  EXPECT_THAT(lastReport("m", "Established"), Is(R"({"callID":"d1","originatingUri":"sip:+49401234567@pbx.example",
      "originatingNumber":"+49401234567","originatingNational":"0401234567","callDirection":"INBOUND","dialogId":"d1",
      "direction":"in","number":"49401234567","status":"CONNECTED","stack":"REST"})"));

  // Without a direction the number can only be given as that of the peer; the OUT event below
  // makes it the destination. Upper-case TERMINATED maps to ConnectionCleared, while the
  // lower-case text gives Terminated.
  event(R"("name":"CTI_CALL_DIALOG","dialogId":"d2","number":"202","status":"terminated")");
  EXPECT_THAT(lastReport("m", "Terminated"), Has(R"({"peerNumber":"202","callDirection":""})"));
  event(R"("name":"CTI_CALL_DIALOG","dialogId":"d2","direction":"OUT","number":"202","status":"TERMINATED")");
  EXPECT_THAT(lastReport("m", "ConnectionCleared"), Has(R"({"destinationNumber":"202","callDirection":"OUTBOUND"})"));
  event(R"("name":"CLIENT_RELOAD","why":"update")");
  EXPECT_THAT(lastReport("m", "ClientReloadRequested"),
              Is(R"({"name":"CLIENT_RELOAD","why":"update","stack":"REST"})"));
}

TEST_F(RestCallMonitorTest, DropsIncompleteEvents) {
  // Each of the four events lacks one needed value: the number, a non-empty status, the dialog id
  // or the response.
  event(R"("name":"CTI_CALL_DIALOG","dialogId":"d1","status":"RINGING")");
  event(R"("name":"CTI_CALL_DIALOG","dialogId":"d1","number":"202","status":"")");
  event(R"("name":"CTI_CALL_DIALOG","number":"202","status":"RINGING")");
  event(R"("name":"CTI_XFER_RES","dialogId":"d1")");
  EXPECT_THAT(takeProgress("m"), IsEmpty());
}

TEST_F(RestCallMonitorTest, NamesTransferResults) {
  // RINGING counts as transferred if no second dialog is named, but only as progress if one is.
  // Lower-case "failed" is not taken for FAILED and also counts as progress.
  for (const auto* rest : {R"("CONNECTED")", R"("RINGING")", R"("RINGING","secondDialog":"d2")", R"("failed")",
                           R"("FAILED","number":"203")"}) {
    event(concat(R"("name":"CTI_XFER_RES","dialogId":"d1","response":)", rest));
  }
  EXPECT_THAT(takeProgress("m"),
              ElementsAre("Transferred", "Transferred", "TransferProgress", "TransferProgress", "TransferFailed"));
  EXPECT_THAT(lastReport("m", "Transferred"),
              Is(R"({"callID":"d1","dialogId":"d1","response":"RINGING","stack":"REST"})"));
  EXPECT_THAT(lastReport("m", "TransferFailed"), Has(R"({"destinationNumber":"203","callDirection":"OUTBOUND"})"));
}

TEST_F(RestCallMonitorTest, StopEndsEveryMonitorWithOneClose) {
  // Both monitors share one connection, so stopping closes it once and the other monitor ends with
  // EABORT.
  call("m2", "monitorCalls");
  takeRequests();
  call("s", "stopMonitor");
  EXPECT_EQ(resultOf("s"), "none");
  EXPECT_EQ(resultOf("m2"), "EABORT: Monitor cancelled");
  EXPECT_THAT(takeRequests(), ElementsAre("CLOSE CLOSE"));

  call("s", "stopMonitor");
  EXPECT_EQ(resultOf("s"), "ENOENT: No such monitor");
}

}  // namespace
}  // namespace pal::test
