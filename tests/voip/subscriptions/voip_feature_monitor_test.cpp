#include "support/sip_account_test.hpp"

namespace pal::test {
namespace {

class VoipFeatureMonitor : public SipAccountTest {
 protected:
  void notify(std::string_view user, std::string_view state) {
    sip("SubscriptionEvent", concat(R"({"subscription":"ACTIVE","uri":"sip:)", user,
                                    R"(@pbx.example","body":{"dialog-info":{"dialog":{"state":")", state, R"("}}}})"));
  }

  void terminate(std::string_view user) {
    sip("SubscriptionEvent", concat(R"({"subscription":"TERMINATED","term_code":"403","term_reason":"No","uri":"sip:)",
                                    user, R"(@pbx.example"})"));
  }
};

TEST_F(VoipFeatureMonitor, NightModeWaitsForItsCodeAndReportsEachState) {
  play(R"({"call":"monitorNightMode","id":"f"})");
  given(R"({"featureCodes":{"NIGHT_MODE":"21"}})");
  advance(1500ms);
  EXPECT_EQ(argumentOf("subscribe").getName(), "buddy");
  EXPECT_THAT(argumentOf("subscribe"), Is(R"({"To":"sip:*21@pbx.example","Event":"dialog",
      "Accept":"application/dialog-info+xml","Expires":"3600"})"));

  for (const auto& [state, status] :
       {std::pair{"Confirmed", "ACTIVE"}, {"terminated", "INACTIVE"}, {"early", "early"}}) {
    notify("*21", state);
    EXPECT_THAT(lastReport("f", "FeatureEvent"),
                Is(concat(R"({"feature":{"featureName":"NIGHT_MODE","status":")", status, R"("},"stack":"VOIP"})")));
  }
  EXPECT_EQ(resultOf("f"), "0");
  takeProgress("f");

  notify("*211", "confirmed");
  terminate("*211");
  terminate("*21");
  EXPECT_THAT(takeProgress("f"), ElementsAre("SubscriptionLost"));
  EXPECT_THAT(lastReport("f", "SubscriptionLost"), Is(R"({"sipStatus":"403No","stack":"VOIP"})"));
}

// The code selects: a URI with parameters, of another host or in another case reaches the monitor, whose state it
// tells when its entity is the subscribed URI.
TEST_F(VoipFeatureMonitor, ItTakesEveryUriThatHoldsItsCode) {
  given(R"({"featureCodes":{"NIGHT_MODE":"21"}})");
  int monitors = 0;
  for (const auto* uri : {"sip:*21@pbx.example;user=phone", "sip:*21@other.example", "sip:*21@PBX.Example"}) {
    const auto id = concat("f", monitors++);
    call(id, "monitorNightMode", R"({"stack":"VOIP"})");
    sip("SubscriptionEvent", concat(R"({"uri":")", uri, R"(","subscription":"ACTIVE",
        "body":{"dialog-info":{"@entity":"sip:*21@pbx.example","dialog":{"state":"confirmed"}}}})"));
    EXPECT_EQ(resultOf(id), "0") << uri;
    EXPECT_THAT(lastReport(id, "FeatureEvent"), Has(R"({"feature":{"featureName":"NIGHT_MODE","status":"ACTIVE"}})"));
  }
  call("g", "monitorFeature", R"({"featureCode":"2"})");
  notify("*21", "confirmed");
  EXPECT_EQ(resultOf("g"), "0");
  call("h", "monitorFeature", R"({"featureCode":"22"})");
  notify("*21", "confirmed");
  EXPECT_EQ(resultOf("h"), "pending");
}

TEST_F(VoipFeatureMonitor, AnUnknownCodeIsFetchedFromTheServer) {
  begin({});
  given(
      R"({"server":{"sipProxy":"proxy.example","restServerUrl":"https://pbx.example/rest"},"user":{"domainId":"3"}})");
  call("f", "monitorNightMode");
  succeed("[]");
  advance(7500ms);
  succeed(R"([{"featureName":"NIGHT_MODE","featureCode":"21"}])");
  advance(1500ms);
  EXPECT_THAT(takeRequests(), ElementsAre("GET domain/3/featCode", "GET domain/3/featCode"));
  EXPECT_THAT(sent("subscribe", "To"), ElementsAre("sip:*21@pbx.example"));
  EXPECT_EQ(resultOf("f"), "pending");

  call("p", "monitorPresence", R"({"buddyUri":"pickup"})");
  succeed(R"([{"featureName":"PICKUP_CALL","featureCode":"8"}])");
  advance(2650ms);
  EXPECT_THAT(argumentOf("subscribe"), Has(R"({"To":"sip:*8@pbx.example"})"));
}

TEST_F(VoipFeatureMonitor, ASequenceCannotChangeTheHostAndIsHeardWhateverTheStoredCode) {
  given(R"({"featureCodes":{"CFU":"72"}})");
  call("f", "monitorFeature", R"({"dialingSequence":"-*9+1@evil;x\n"})");
  call("g", "monitorFeature", R"({"featureName":"CFU","featureCode":"55"})");
  EXPECT_THAT(sent("subscribe", "To"), ElementsAre("sip:*9+1%40evil%3Bx%0A@pbx.example", "sip:*55@pbx.example"));
  notify("*9+1%40evil%3Bx%0A", "confirmed");
  EXPECT_THAT(lastReport("f", "FeatureEvent"), Has(R"({"feature":{"dialingSequence":"*9+1@evil;x\n"}})"));
  notify("*55", "confirmed");
  EXPECT_EQ(resultOf("g"), "0");

  call("s", "stopFeatureMonitor", R"({"transactionID":"g"})");
  EXPECT_EQ(resultOf("s"), "0");
  EXPECT_THAT(sent("unsubscribe", "To"), ElementsAre("sip:*55@pbx.example"));
}

TEST_F(VoipFeatureMonitor, EveryFailureGivesOneResultAndEnds) {
  returns("pjsip.subscribe", {-9});
  call("refused", "monitorFeature", R"({"featureCode":"1"})");
  call("silent", "monitorFeature", R"({"featureCode":"2"})");
  call("rejected", "monitorFeature", R"({"featureCode":"3"})");
  terminate("*3");
  call("empty", "monitorFeature", R"({"featureCode":""})");
  call("unknown", "monitorFeature", R"({"featureName":"CFU"})");
  call("unnamed", "monitorFeature", R"({"featureName":""})");
  call("stopped", "monitorFeature", R"({"featureName":"CFU"})");
  cancel("stopped");
  advance(15s);
  given(R"({"featureCodes":{"CFU":"72"},"domain":{}})");
  call("nowhere", "monitorFeature", R"({"featureCode":"4"})");
  advance(53s);

  for (const auto& [id, expected] : {std::pair{"refused", "-9"},
                                     {"silent", "TIMEOUT"},
                                     {"rejected", "403No"},
                                     {"empty", "MANDATORY_PARAMETER_MISSING"},
                                     {"unknown", "ENOSYS"},
                                     {"unnamed", "ENOSYS"},
                                     {"stopped", "EABORT: Monitor cancelled"},
                                     {"nowhere", "MANDATORY_FIELD_EMPTY"}}) {
    EXPECT_EQ(resultOf(id), expected);
    EXPECT_THAT(answerOf(id), Is(R"({"stack":"VOIP"})")) << id;
  }
  EXPECT_EQ(callsOf("pjsip.subscribe").size(), 3U);
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
