// What the VoIP monitors get from the REST stack, on their own transactions.
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

constexpr std::string_view kMonitorParameters = R"({"monitorUri":"201@pbx.example","queryCallInfo3rdParty":"true"})";

class RestPortTest : public RestTest {
 protected:
  RestPortTest() {
    section("server").appendText("sipProxy", "pbx.example");
    setActive("pjsip");
  }

  void startCallMonitor() {
    call("m", "monitorCalls", kMonitorParameters);
    sip("RegistrationEvent", R"({"acc_id":1,"status":200,"expiration":300})");
  }

  void incoming(std::string_view call_id) {
    sip("IncomingCallEvent", concat(R"({"call_id":")", call_id, R"(","state":"INCOMING","role":"UAS",
        "acc_uri":"sip:201@pbx.example","remote_uri":"sip:202@pbx.example"})"));
  }
};

TEST_F(RestPortTest, AFeatureMonitorGetsItsCodeAndNoResultFromTheAnswers) {
  call("f", "monitorNightMode");
  // A refused code is asked for again later, here within 7.5 seconds. The code 21 then becomes the
  // address *21 of the subscription. The monitor remains pending throughout, since the REST
  // answers serve it and must not finish it.
  respond(R"({"resultCode":"DENIED"})");
  advance(7500ms);
  succeed(R"([{"featureName":"NIGHT_MODE","featureCode":"21"}])");
  advance(1500ms);
  EXPECT_THAT(takeRequests(), ElementsAre("GET domain/3/featCode", "GET domain/3/featCode"));
  EXPECT_EQ(lastCall("pjsip.subscribe").argument.getChildText("To"), "sip:*21@pbx.example");
  EXPECT_EQ(resultOf("f"), "pending");
}

TEST_F(RestPortTest, APresenceMonitorOutlivesAFailedCodeFetchAndGetsActivityLabels) {
  given(R"({"richPresenceDefs":{"LUNCH":{"label":"At lunch","refActivity":"AWAY"}}})");
  call("p", "monitorPresence", R"({"buddyUri":"202"})");
  httpError("503 Busy");
  EXPECT_EQ(resultOf("p"), "pending");

  // The activity arrives as "lunch" while the definition is stored as "LUNCH", so the lookup must
  // ignore case.
  sip("SubscriptionEvent", R"({"subscription":"ACTIVE","buddy_uri":"sip:202@pbx.example","body":{"presence":{
      "@entity":"sip:202@pbx.example","tuple":{"status":{"basic":"open"}},"person":{"activities":{"other":"lunch"}}}}})");
  EXPECT_THAT(lastReport("p", "Presence"),
              Has(R"({"richPresence":{"activityLabel":"At lunch","activityIcon":"AWAY"}})"));
}

TEST_F(RestPortTest, CallInformationIsFetchedCallByCallWhateverFails) {
  startCallMonitor();
  // One query is out at a time and the others wait their turn. The IDs ".." and "" cannot form a
  // path segment; they are passed over without holding up C.
  for (const auto* call_id : {"A", "B", "..", "", "C", "D"}) incoming(call_id);
  EXPECT_THAT(takeRequests(), ElementsAre("GET cti/callinfo/A"));
  succeed(R"({"text1":"first"})");
  EXPECT_THAT(lastReport("m", "CallInfo3rdParty"), Has(R"({"callid":"A","text1":"first"})"));
  takeProgress("m");

  httpError("404 Not Found");
  respond(R"({"resultCode":"DENIED"})");
  succeed(R"({"text1":"last"})");
  EXPECT_THAT(takeRequests(), ElementsAre("GET cti/callinfo/B", "GET cti/callinfo/C", "GET cti/callinfo/D"));
  EXPECT_THAT(takeProgress("m"), ElementsAre("CallInfo3rdParty"));
  EXPECT_THAT(lastReport("m", "CallInfo3rdParty"), Has(R"({"callid":"D","text1":"last"})"));
}

TEST_F(RestPortTest, AQueryLostAfterATokenRenewalDoesNotHoldUpTheNext) {
  call("m", "monitorCalls", kMonitorParameters);
  // The cookie is too short-lived for the query, so a renewal goes out first. The failing
  // submission is then the one for A, after the new token has arrived, and B must still get its
  // turn.
  giveAuthCookie(1s);
  incoming("A");
  incoming("B");
  returns("velmor_ostrel.submit", {-1});
  succeed(R"({"token":"SECRET-new"})");
  EXPECT_EQ(lastRequest().line, "GET cti/callinfo/B");
  EXPECT_EQ(resultOf("m"), "pending");
}

TEST_F(RestPortTest, QueriesWithoutCredentialsAreDroppedAndLaterOnesGoOut) {
  startCallMonitor();
  for (const auto* call_id : {"A", "B", "C"}) incoming(call_id);
  // While the password is missing, the end of A's query finds B and C waiting and discards them.
  // They do not come back once the password is restored, but D is asked for as usual.
  const auto password = section("identification").removeChild("password");
  succeed();
  section("identification").appendChild(password);
  incoming("D");
  EXPECT_THAT(takeRequests(), ElementsAre("GET cti/callinfo/A", "GET cti/callinfo/D"));
}

}  // namespace
}  // namespace pal::test
