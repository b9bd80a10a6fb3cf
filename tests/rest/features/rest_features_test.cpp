#include "support/rest_test.hpp"

namespace pal::test {
namespace {

struct Served {
  std::string_view suffix;
  std::string_view feature;
  std::string_view changes = "enable disable";
};

constexpr auto kServed = std::to_array<Served>({
    {"CFU", "CALL_FORWARD_UNCONDITIONAL"},
    {"CFB", "CALL_FORWARD_BUSY"},
    {"CFNR", "CALL_FORWARD_NOT_REACHABLE"},
    {"CFS", "CALL_FORWARD_SELECTIVE"},
    {"CFBN", "CALL_FORWARD_BUSINESS_NUMBER"},
    {"CDND", "CENTRAL_DND"},
    {"CLIR", "CALLING_LINE_IDENTIFICATION_RESTRICTION"},
    {"CCB", "CALL_COMPLETION_BUSY_SUBSCRIBER"},
    {"CCNR", "CALL_COMPLETION_NOT_REACHABLE"},
    {"CTI", "CSTA_THIRD_PARTY_CALL_CONTROL", "enable"},
    {"VoiceMail", "VOICE_MAIL", ""},
    {"MobileOffice", "MOBILE_OFFICE", ""},
    {"ParallelRinging", "PARALLEL_RINGING"},
    {"CallbackNumber", "CALL_BACK_NUMBER"},
    {"ServiceNumber", "SERVICE_NUMBER"},
    {"RichPresence", "RICH_PRESENCE", "enable"},
});

class RestFeaturesTest : public RestTest {
 protected:
  // A feature's id is the suffix of its operations.
  void giveFeatureIds() {
    for (const auto& row : kServed) association().ensureChild("featureIds").replaceText(row.feature, row.suffix);
  }

  // What is written back after the server has sent `record`. Absent when nothing is.
  Element written(std::string_view method, std::string_view parameters, std::string_view record) {
    giveFeatureIds();
    call("c", method, parameters);
    succeed(record);
    if (resultOf("c") != "pending") {
      EXPECT_EQ(resultOf("c"), "0");
      return {};
    }
    const auto body = lastRequest().body;
    respond("{}");
    EXPECT_EQ(resultOf("c"), "0");
    return body;
  }

  // The same for the data object of an active feature.
  Element writtenData(std::string_view method, std::string_view parameters, std::string_view key,
                      std::string_view data) {
    return written(method, parameters, concat(R"({"status":"ACTIVE",")", key, R"(":)", data, '}')).getChild(key);
  }
};

TEST_F(RestFeaturesTest, EveryOperationServesItsFeature) {
  giveFeatureIds();
  for (const auto& row : kServed) {
    const auto resource = concat("user/ann%40pbx.example/feat/", row.suffix);
    call("q", concat("query", row.suffix));
    succeed(R"({"status":"ODD"})");
    EXPECT_THAT(answerOf("q"), Is(R"({"status":"ODD"})")) << row.suffix;
    EXPECT_THAT(takeRequests(), ElementsAre("GET " + resource));

    for (const auto& [verb, status] : {std::pair("enable", "ACTIVE"), std::pair("disable", "INACTIVE")}) {
      if (!contains(row.changes, verb)) continue;
      EXPECT_EQ(written(concat(verb, row.suffix), "{}", R"({"status":"ODD"})").getChildText("status"), status);
      EXPECT_THAT(takeRequests(), ElementsAre("GET " + resource, "PUT " + resource));
    }
  }
}

TEST_F(RestFeaturesTest, TheFirstLookupFetchesTheListOnce) {
  call("q", "queryCFB");
  succeed(R"([{"id":7,"featName":"CALL_FORWARD_BUSY"},{"id":8,"featName":"VOICE_MAIL"},{"id":9}])");
  succeed(
      R"({"id":7,"featName":"CALL_FORWARD_BUSY","status":"ACTIVE","callForwardBusyData":{"destinationUri":"2@x"}})");
  EXPECT_THAT(answerOf("q"), Has(R"({"status":"ACTIVE","destinationUri":"2@x"})"));
  EXPECT_THAT(childNames(section("user").getChild("features")), ElementsAre("feature", "feature"));
  EXPECT_THAT(takePersisted(), ElementsAre("featureIds", "user/features"));

  call("q", "queryCFU");
  EXPECT_EQ(resultOf("q"), "ENTITY_NOT_FOUND");
  EXPECT_THAT(takeRequests(), ElementsAre("GET user/ann%40pbx.example/feat", "GET user/ann%40pbx.example/feat/7"));

  call("l", "getFeaturesForUser");
  succeed(R"([{"id":5,"featName":"CALL_FORWARD_UNCONDITIONAL","status":"ACTIVE"}])");
  EXPECT_THAT(answerOf("l"), Has(R"({"feature":{"featureName":"CALL_FORWARD_UNCONDITIONAL"}})"));
  EXPECT_THAT(takePersisted(), ElementsAre("featureIds"));
  call("q", "queryCFU");
  EXPECT_EQ(lastRequest().line, "GET user/ann%40pbx.example/feat/5");
}

TEST_F(RestFeaturesTest, AnAnswerWithoutContentChangesNothing) {
  struct Case {
    std::string_view method;
    bool ids_known;
    std::string_view answer;
    std::string_view result;
  };
  for (const auto& row : std::to_array<Case>({
           {"queryCFU", false, R"({"resultCode":"SUCCESS"})", "SUCCESS"},
           {"enableCFU", false, R"({"resultCode":"SUCCESS"})", "ENTITY_NOT_FOUND"},
           {"queryCFU", false, R"({"resultCode":"SUCCESS","result":null})", "SUCCESS"},
           {"disableCFU", false, R"({"resultCode":"DENIED"})", "DENIED"},
           {"getFeaturesForUser", false, "{}", "INVALID_RESPONSE"},
           {"queryCTI", true, "{}", "EmptyResponse"},
           {"enableCFU", true, R"({"resultCode":"SUCCESS","result":null})", "EmptyResponse"},
           {"enableCFU", true, R"({"resultCode":"SUCCESS","result":[{"id":7}]})", "EmptyResponse"},
           {"enableCFU", true, R"({"resultCode":"DENIED"})", "DENIED"},
       })) {
    restartAttached();
    if (row.ids_known) giveFeatureIds();
    call("c", row.method);
    respond(row.answer);
    EXPECT_EQ(resultOf("c"), row.result) << row.method << row.answer;
    EXPECT_EQ(takeRequests().size(), 1U);
    EXPECT_THAT(takePersisted(), IsEmpty());
  }
}

TEST_F(RestFeaturesTest, TheRecordGoesBackWholeUnderItsOwnId) {
  giveFeatureIds();
  call("c", "enableCFNR", R"({"destinationUri":"040 1234567","timeout":20,"notifyCall":true,"timeTableActive":false})");
  succeed(R"({"id":7,"status":"INACTIVE","x":null,"y":[],"z":[1.5,"2",true],"timeTableActive":true,
              "callForwardNotReachableData":{"timeout":5,"destinationUri":"202@pbx.example","more":{}}})");
  EXPECT_EQ(lastRequest().line, "PUT user/ann%40pbx.example/feat/7");
  EXPECT_THAT(lastRequest().body, IsJson(R"({"id":7,"status":"ACTIVE","x":null,"y":[],"z":[1.5,"2",true],
      "timeTableActive":"false","callForwardNotReachableData":
      {"timeout":"20","destinationUri":"+49401234567@pbx.example","more":{},"notifyCall":"true"}})"));
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("c"), "DENIED");
}

TEST_F(RestFeaturesTest, ForwardDestinations) {
  const auto forward = [&](std::string_view destination) {
    return writtenData("enableCFU", concat(R"({"destinationUri":")", destination, R"("})"),
                       "callForwardUnconditionalData", R"({"destinationUri":"202@pbx.example"})");
  };
  EXPECT_FALSE(forward("202"));
  EXPECT_THAT(forward(""), IsJson("{}"));
  EXPECT_THAT(forward("announcement"), IsJson(R"({"destinationUri":"im@pbx.example"})"));
  EXPECT_THAT(forward("voicemail"), IsJson(R"({"destinationUri":"voicemail@pbx.example"})"));
  EXPECT_THAT(forward("announcement@other.example"), IsJson(R"({"destinationUri":"announcement@other.example"})"));
  EXPECT_FALSE(written("enableCFB", R"({"destinationUri":"203"})", R"({"status":"ACTIVE"})"));
  EXPECT_FALSE(writtenData("enableCFB", R"({"destinationUri":"203"})", "callForwardBusyData", "null"));
}

TEST_F(RestFeaturesTest, SelectiveOriginsBecomePatterns) {
  for (const auto& [origin, pattern] : std::to_array<std::pair<std::string_view, Text>>({
           {"3456@pbx.example", "3456.*@.*"},
           {"12345.*@pbx.example", "12345.*@.*"},
           {"040 1234567", "+49401234567.*@.*"},
           {"bob@other.example", "bob.*@.*"},
           {".*@pbx.example", ".*@.*"},
           {"77@pbx.example", std::nullopt},
       })) {
    const auto data = writtenData("enableCFS", concat(R"({"originatingUri":")", origin, R"("})"),
                                  "callForwardSelectiveData", R"({"originatingUri":"77.*@.*"})");
    EXPECT_EQ(data.getChildText("originatingUri"), pattern) << origin;
  }
}

TEST_F(RestFeaturesTest, DoNotDisturbDevicesAreEditedOrReplaced) {
  for (const auto& [wanted, ids] : std::to_array<std::pair<std::string_view, std::string_view>>({
           {R"({"insert":["5","04","5"]})", "[3,4,5]"},
           {R"({"delete":"3"})", "[4]"},
           {R"({"devId":["7","1,2"]})", R"([7,"1,2"])"},
           {R"("")", "[]"},
       })) {
    EXPECT_THAT(writtenData("enableCDND", concat(R"({"mode":"ALL","dndDevIds":)", wanted, '}'), "centralDndData",
                            R"({"dndDevIds":[3,4]})"),
                IsJson(concat(R"({"dndDevIds":)", ids, R"(,"mode":"ALL"})")));
  }
}

TEST_F(RestFeaturesTest, ParallelRingingTargets) {
  struct Case {
    std::string_view method;
    std::string_view parameters;
    std::string_view targets;
  };
  constexpr std::string_view kStored =
      R"([{"index":2,"uri":"22@x","active":false},{"index":1,"uri":"11@x","active":true},{"index":21}])";
  for (
      const auto& row : std::to_array<Case>({
          {"enable", R"({"destinationUri2":"22"})",
           R"([{"index":1,"uri":"11@x","active":false},{"index":2,"uri":"22@x","active":true}])"},
          {"disable", R"({"destinationUri2":"23"})",
           R"([{"index":1,"uri":"11@x","active":true},{"index":2,"uri":"23@pbx.example","active":false}])"},
          {"enable", R"({"destinationUri2":"-","destinationActive1":"?"})",
           R"([{"index":1,"uri":"11@x","active":true}])"},
          {"enable", R"({"destinationActive1":"inactive","destinationActive2":"Active"})",
           R"([{"index":1,"uri":"11@x","active":false},{"index":2,"uri":"22@x","active":true}])"},
          {"disable", R"({"destinationUri1":"","destinationUri2":"","destinationUri20":"20"})",
           R"([{"index":20,"uri":"20@pbx.example","uriRepetition":0,"active":true,"timetableId":0,"colp":false,"timeout":0}])"},
          {"disable", "{}", kStored},
      })) {
    const auto data = writtenData(concat(row.method, "ParallelRinging"), row.parameters, "parallelRingingData",
                                  concat(R"({"timeTargets":)", kStored, '}'));
    EXPECT_THAT(data.getChild("timeTargets"), IsJson(row.targets)) << row.parameters;
  }
}

TEST_F(RestFeaturesTest, CtiClirAndRichPresenceData) {
  constexpr std::string_view kCti = R"({"devId":1,"autoAnswerEnabled":false,"thirdPartyControl":true})";
  EXPECT_THAT(
      writtenData("enableCTI", R"({"devId":"9","autoAnswerEnabled":"1","thirdPartyControl":"no"})", "cstaData", kCti),
      IsJson(R"({"devId":9,"autoAnswerEnabled":true,"thirdPartyControl":false})"));
  EXPECT_FALSE(writtenData("enableCTI", kCti, "cstaData", kCti));
  EXPECT_THAT(writtenData("enableCLIR", R"({"condition":"ALL"})", "clirData", "{}"), IsJson(R"({"condition":"ALL"})"));

  EXPECT_THAT(written("enableRichPresence", R"({"aTarget":"","awayTarget":"voicemail","busyTarget":"","note":"x"})",
                      R"({"status":"ACTIVE","richPresenceData":null})"),
              IsJson(R"({"status":"ACTIVE","richPresenceData":{"awayTarget":"vm","busyTarget":"inactive"}})"));
  EXPECT_THAT(written("enableRichPresence", R"({"cfuTarget":""})", R"({"status":"ACTIVE"})"),
              IsJson(R"({"status":"ACTIVE"})"));
}

TEST_F(RestFeaturesTest, NightModeIsReadBeforeItIsSet) {
  call("q", "queryNightMode");
  succeed(R"({"status":"INACTIVE_MANUAL"})");
  EXPECT_EQ(resultOf("q"), "none");
  EXPECT_THAT(answerOf("q"), Is(R"({"status":"INACTIVE"})"));
  takeRequests();

  for (const auto* method : {"enableNightMode", "disableNightMode"}) {
    call("c", method);
    succeed(R"({"status":"ACTIVE"})");
    succeed();
    EXPECT_EQ(resultOf("c"), "0");
  }
  EXPECT_THAT(takeRequests(), ElementsAre("GET domain/nightMode", "PUT domain/nightMode?active=true",
                                          "GET domain/nightMode", "PUT domain/nightMode?active=false"));

  call("c", "enableNightMode");
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("c"), "ConnectionError");
  call("c", "enableNightMode");
  succeed();
  EXPECT_EQ(resultOf("c"), "EmptyResponse");
}

TEST_F(RestFeaturesTest, SiteNames) {
  call("q", "queryEnterpriseSiteNames");
  EXPECT_EQ(lastRequest().line, "GET domain/entSiteNames");
  succeed(R"(["Berlin","Graz"])");
  EXPECT_THAT(answerOf("q"), Is(R"({"site":["Berlin","Graz"]})"));
}

}  // namespace
}  // namespace pal::test
