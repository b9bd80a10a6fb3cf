/*
 * Plays call events into a running monitor and checks the progress reports that the client gets
 * and the call entries kept under csta. Monitor m watches device 201 under the cross-reference x1
 * before a test body starts. An entry carries state from one event to the next, so the order of
 * events decides whether a ring is new, who holds the call and what a snapshot adds or ends.
 * Taking reports removes them, so a list covers only what came since the last take.
 */
#include "csta_test.hpp"

namespace pal::test {
namespace {

class CstaMonitorEvents : public CstaTest {
 protected:
  CstaMonitorEvents() { startMonitor(); }

  void ring(std::string_view call_id) {
    event("DeliveredEvent", connection("connection", call_id) + party("callingDevice", "0891234567") +
                                party("calledDevice", "300") + party("alertingDevice", "201"));
  }

  // An entry outlives its call: once the call is cleared it has formerCallID in place of callID,
  // and that is what the tests look for.
  Element entry(std::string_view call_id) const { return section("csta").getChild("calls", call_id); }

  // Drops MonitorActive, which tells of the monitor and not of a call, so that a test can list the
  // call reports alone.
  Texts takeCallReports() {
    auto names = takeProgress("m");
    std::erase(names, "MonitorActive");
    return names;
  }
};

TEST_F(CstaMonitorEvents, AnIncomingCallIsAnnouncedOnce) {
  ring("a/7");
  EXPECT_THAT(takeProgress("m"), ElementsAre("IncomingCall", "MonitorActive"));
  // The called device 300 and the alerting device 201 differ, so the history has two attempts, 300
  // first and 201 second.
  EXPECT_THAT(lastReport("m", "IncomingCall"), Is(R"({"callID":"a/7","deviceID":"sip:201@pbx",
      "originatingUri":"sip:+49891234567@pbx","originatingNumber":"+49891234567","originatingNational":"0891234567",
      "destinationUri":"sip:300@pbx","destinationNumber":"300","alertingUri":"sip:201@pbx","alertingNumber":"201",
      "callDirection":"INBOUND","history":{"callAttempt":[
        {"index":1,"destinationUri":"sip:300@pbx","destinationNumber":"300"},
        {"index":2,"destinationUri":"sip:201@pbx","destinationNumber":"201"}]},
      "monitorCrossRefID":"x1","stack":"CSTA"})"));

  event("ConnectionClearedEvent", connection("droppedConnection", "a/7", "999"));
  EXPECT_THAT(lastReport("m", "ConnectionCleared"), Has(R"({"deviceID":"sip:201@pbx"})"));
  EXPECT_THAT(entry("a/7"), Is(R"({"formerCallID":"a/7","deviceID":"sip:201@pbx"})"));
  // The entry left by the cleared call makes this second ring a plain Delivered. The three events
  // after it carry a foreign cross-reference, no event name and an empty call ID; only the last is
  // reported, and none adds an entry.
  ring("a/7");
  event("DeliveredEvent", connection("connection", "8"), "other monitor");
  csta("event", R"({"monitorCrossRefID":"x1"})");
  event("EstablishedEvent", R"("establishedConnection":{"callID":""})");
  EXPECT_THAT(takeCallReports(), ElementsAre("ConnectionCleared", "Delivered", "Established"));
  EXPECT_THAT(childNames(section("csta").getChild("calls")), ElementsAre("a/7"));
}

TEST_F(CstaMonitorEvents, AnOutboundCallIsOnTheMonitoredDeviceAndNamesItsTransaction) {
  // The connection is that of 202, yet the entry names 201: the monitored device is the calling
  // one, which also makes the call OUTBOUND.
  event("DeliveredEvent",
        connection("connection", "6", "202") + party("callingDevice", "201") + party("alertingDevice", "202"));
  EXPECT_THAT(entry("6"), Has(R"({"deviceID":"sip:201@pbx","callDirection":"OUTBOUND"})"));

  placeCall();
  event("OriginatedEvent", connection("originatedConnection", "7"));
  EXPECT_THAT(lastReport("m", "Originated"), Is(R"({"callID":"7","deviceID":"sip:201@pbx","callDirection":"OUTBOUND",
      "relatedTransaction":{"transactionID":"c","method":"makeCall"},"monitorCrossRefID":"x1","stack":"CSTA"})"));
}

TEST_F(CstaMonitorEvents, CallsThatLeaveTheDeviceAreCleared) {
  ring("7");
  event("DivertedEvent", connection("connection", "7") + party("divertingDevice", "201"));
  EXPECT_THAT(lastReport("m", "ConnectionCleared"),
              Has(R"({"callID":"7","releasingUri":"sip:201@pbx","releasingNumber":"201","cause":"diversion"})"));
  // Device 202 is not the monitored one, so its diversion is reported but clears nothing.
  event("DivertedEvent", connection("connection", "8") + party("divertingDevice", "202"));
  EXPECT_THAT(takeCallReports(), ElementsAre("IncomingCall", "Diverted", "ConnectionCleared", "Diverted"));

  ring("9");
  // Both old calls end, 8 first and then 9, so the last ConnectionCleared is that of 9. The
  // destination comes from transferredToDevice, 203, and not from calledDevice, 202.
  event("TransferedEvent", concat(connection("primaryOldCall", "8"), ',', connection("secondaryOldCall", "9"),
                                  party("calledDevice", "202"), party("transferredToDevice", "203")));
  EXPECT_THAT(takeCallReports(), ElementsAre("IncomingCall", "Transferred", "ConnectionCleared", "ConnectionCleared"));
  EXPECT_THAT(lastReport("m", "Transferred"), Has(R"({"destinationNumber":"203"})"));
  EXPECT_THAT(lastReport("m", "ConnectionCleared"), Is(R"({"callID":"9","deviceID":"sip:201@pbx",
      "releasingUri":"sip:201@pbx","releasingNumber":"201","cause":"transfer","monitorCrossRefID":"x1","stack":"CSTA"})"));
  EXPECT_TRUE(entry("9").hasChild("formerCallID"));
}

TEST_F(CstaMonitorEvents, ACallIsHeldForAsLongAsEitherSideHoldsIt) {
  struct Step {
    bool holds;
    // The device that acts, the report expected and the members that the report must have.
    const char *by, *name, *fields;
  };
  ring("7");
  takeCallReports();
  for (const auto& [holds, by, name, fields] : {
           // The steps share one call, so their order matters. A retrieve with nothing held counts
           // as Established. When 202 holds as well, the local hold still wins; once 201
           // retrieves, the report stays Held but turns to remote, and Retrieved comes only when
           // neither side holds.
           Step{false, "201", "Established", R"({"callID":"7"})"},
           {true, "201", "Held", R"({"holdingParty":"local","holdingUri":"sip:201@pbx"})"},
           {false, "202", "Held", R"({"holdingParty":"local","retrievingNumber":"202"})"},
           {true, "202", "Held", R"({"holdingParty":"local","holdingNumber":"201"})"},
           {false, "201", "Held", R"({"holdingParty":"remote","holdingNumber":"+49891234567","retrievingNumber":201})"},
           {true, "201", "Held", R"({"holdingParty":"local"})"},
           {false, "202", "Held", R"({"holdingParty":"local"})"},
           {false, "201", "Retrieved", R"({"retrievingParty":"local","retrievingUri":"sip:201@pbx"})"},
           {true, "202", "Held", R"({"holdingParty":"remote","holdingNumber":"202"})"},
           {false, "202", "Retrieved", R"({"retrievingParty":"remote","retrievingNumber":"202"})"},
       }) {
    const std::string verb = holds ? "held" : "retrieved";
    event(holds ? "HeldEvent" : "RetrievedEvent",
          connection(verb + "Connection", "7") + party(holds ? "holdingDevice" : "retrievingDevice", by));
    EXPECT_THAT(takeCallReports(), ElementsAre(name)) << fields;
    EXPECT_THAT(lastReport("m", name), Has(fields));
  }
}

TEST_F(CstaMonitorEvents, ASnapshotShowsWhatWasMissed) {
  startMonitor("m2", "300", "y1");
  // With snapshotDevice among the supported services, the poll after 840 s is a SnapshotDevice,
  // one for each of the two monitors.
  section("csta").getChild("supportedServices").appendChild(elementOf(R"({"snapshotDevice":""})", "snapshotServList"));
  event("OriginatedEvent", connection("originatedConnection", "elsewhere", "300"), "y1");
  ring("stays");
  placeCall();
  event("OriginatedEvent", connection("originatedConnection", "7"));
  advance(840s);
  EXPECT_THAT(takeSent(), ElementsAre("SnapshotDevice", "SnapshotDevice"));
  takeProgress("m");

  // Call 7 is not listed and is cleared. "stays" is known already and gives no report, "talks" is
  // new and connected, and "rings" is new and may be answered. "mute" alerts without answerCall
  // and "vague" has no state, so neither is reported.
  answer("m", "SnapshotDeviceResponse", R"("crossRefIDorSnapshotData":{"snapshotData":{"info":[
      {"connectionIdentifier":{"callID":"stays"},"localCallState":{"simpleCallState":"connected"}},
      {"connectionIdentifier":{"callID":"talks"},
       "localCallState":{"compoundCallState":{"localConnectionState":"connected"}}},
      {"connectionIdentifier":{"callID":"rings"},"localCallState":{"simpleCallState":"alerting"},
       "servicesPermitted":{"callControlServices":{"answerCall":"true"}}},
      {"connectionIdentifier":{"callID":"mute"},"localCallState":{"simpleCallState":"alerting"}},
      {"connectionIdentifier":{"callID":"vague"}}]}})");
  EXPECT_THAT(takeProgress("m"), ElementsAre("MonitorActive", "ConnectionCleared", "Established", "IncomingCall"));
  EXPECT_THAT(lastReport("m", "IncomingCall"), Is(R"({"callID":"rings","deviceID":"sip:201@pbx",
      "originatingUri":"sip:anonymous@anonymous.invalid","destinationUri":"sip:201@pbx","destinationNumber":"201",
      "cause":"snapshot","callDirection":"INBOUND","monitorCrossRefID":"x1","stack":"CSTA"})"));
  // The makeCall was still waiting on call 7, so it fails with the call.
  EXPECT_EQ(resultOf("c"), "FAILED");
  EXPECT_THAT(answerOf("c"), Has(R"({"callID":"7","cause":"snapshot"})"));
  EXPECT_TRUE(entry("7").hasChild("formerCallID"));
  // This call belongs to device 300, and a snapshot of 201 must not end it.
  EXPECT_TRUE(entry("elsewhere").hasChild("callID"));
}

}  // namespace
}  // namespace pal::test
