#include "console/notation.hpp"
#include "pal/runtime/json.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

constexpr auto kGetToken = "GET user/authToken?cookieEnabled=false";
constexpr auto kGetProvisioning = "GET settings/softclient/Fendral";
constexpr auto kGetServer = "GET system/server";
constexpr auto kGetUser = "GET user/ann?deep=true&rel70Compatible=true";
constexpr auto kStale = "ESTALE: Provisioning parameters changed";
constexpr auto kDotSegment = "EINVAL: dot segment in the path";

constexpr auto kPassword = R"("username":"ann","password":"SECRET")";
constexpr auto kAccessToken = R"("accessToken":"SECRET-access","accessTokenExpires":"1800000000")";
constexpr auto kEarly = R"(,"provisioning":{"MainNumber":"4930555201","NORMALIZE_CC":"49"})";
constexpr auto kProvisioning = R"([{"name":"MainNumber","value":"4930555201"},{"name":"NORMALIZE_CC","value":"49"}])";
constexpr auto kToken = R"({"token":"SECRET-token","expiresOn":1700001200000,"userId":"ann"})";
constexpr auto kServer = R"({"buildVersion":"7.8.0.1"})";

class RestAttach : public LayerTest {
 protected:
  RestAttach() { again(); }
  void again() { restart({.without = {"dns_resolver"}}); }

  void attach(std::string_view identification, std::string_view more = "", std::string_view method = "attach") {
    call("a", method,
         concat(R"({"server":{"restServer":"pbx.example"},"identification":{)", identification, '}', more, '}'));
  }

  /// Answers one request after the other. A step that begins with a digit is an HTTP status.
  void serve(const Texts& steps) {
    for (const auto& step : steps) isDigit(step.front()) ? httpError(step, "a") : succeed(step, "a");
  }

  Text failure() const { return answerOf("a").getChildText("failure"); }
};

TEST_F(RestAttach, ProvisioningFirstGathersTheAnswer) {
  attach(concat(kPassword, R"(,"useragent":"Ostrel.Mobile/2")"));
  serve({R"([{"name":"MainNumber","value":"+4930555201"},{"name":"NORMALIZE_CC","value":"49"},
             {"name":"IM_HOST_2","value":"im"},{"name":"PWD","value":"SECRET-sip"}])",
         kToken, R"({"type":"pbx","other":1,"buildVersion":"7.8.0.1"})",
         R"({"features":[{"featName":"CLIP","id":5}],"devices":[{"id":9}],"id":42,"domainId":3,"mobilePhone":"1/2/3",
             "mobilePhone2":"7","loginPassword":"SECRET-hash","userData":{"email":"a@b"}})",
         R"({"isUseOwnPrefix":true,"name":"d.example","id":3,"serviceUsers":[{"phoneNumbers":[
             {"serviceType":"CALL_REC","e164":"123"},{"serviceType":"VOICE_MAIL","internal":"8","e164":"456"}]},
             {"phoneNumbers":[{"serviceType":"CALL_REC","internal":"77","e164":null}]}]})"});

  EXPECT_THAT(takeRequests(), ElementsAre(kGetProvisioning, kGetToken, kGetServer, kGetUser, "GET domain/3"));
  EXPECT_EQ(resultOf("a"), "0");
  const auto answer = answerOf("a");
  EXPECT_THAT(childNames(answer), ElementsAre("user", "domain", "serverInfo", "provisioning", "versions",
                                              "availableStacks", "availableStackFeatures"));
  EXPECT_THAT(answer.getChild("user"), Is(R"({"mobileNumber":"+123","mobileNumber2":"7","id":"42",
      "sipUri":"+4930555201@d.example","email":"a@b","domainId":"3","countryCode":"49","businessPhone":"+4930555201",
      "hash":"SECRET-hash","devices":{"devices_element":{"id":"9"}},
      "features":{"feature":[{"featureName":"CLIP"},{"featureName":"CALL_TRANSFER","status":"ACTIVE"}]}})"));
  EXPECT_THAT(answer.getChild("domain"), Is(R"({"id":"3","domainName":"d.example","useOwnPrefix":"true",
      "recordingNumber":"77","voicemailNumber":"+456","handoverNumber":"+4930555201"})"));
  EXPECT_THAT(answer.getChild("serverInfo"),
              Is(R"({"buildVersion":"7.8.0.1","type":"pbx","hasModifiedOnFilter":"true","hasNightMode":"true"})"));
  EXPECT_THAT(answer.getChild("provisioning"), Has(R"({"serverVersion":"7.8.0.1","NORMALIZE_PLUS_REPLACE":"00"})"));
  EXPECT_EQ(section("user").getChildText("sipUri"), "+4930555201@d.example");
  EXPECT_EQ(section("identification").getChildText("useragent"), "Ostrel.Mobile/2");
}

TEST_F(RestAttach, AnAccessTokenComesFirstAndEarlyProvisioningIsFetchedAgain) {
  attach(kAccessToken, kEarly);
  EXPECT_THAT(takeProgress("a"), ElementsAre("ReadyForEarlyUse"));
  EXPECT_THAT(lastRequest().headers, Contains("Authorization: Bearer SECRET-access"));
  serve({kToken, kProvisioning, kServer, R"({"loginName":"archer"})"});
  EXPECT_THAT(takeRequests(), ElementsAre(kGetToken, kGetProvisioning, kGetServer, kGetUser));
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_THAT(section("identification"), Has(R"({"provname":"ann","username":"archer"})"));
}

TEST_F(RestAttach, AUserTokenGoesOutAloneAndFinalProvisioningIsKept) {
  given(R"({"provisioning":{"MainNumber":"201"}})");
  attach(R"("userAuthToken":"SECRET-user-token","password":"SECRET")");
  EXPECT_EQ(lastRequest().headers.size(), 2);
  serve({kToken, R"({"buildVersion":"6.9"})"});
  EXPECT_THAT(takeRequests(), ElementsAre("GET user/authToken?old=SECRET-user-token&cookieEnabled=false", kGetServer,
                                          "GET user/ann?deep=true"));
  again();
  attach(R"("userAuthToken":"SECRET-15-chars")");
  EXPECT_THAT(takeRequests(), ElementsAre(kGetToken));
}

TEST_F(RestAttach, AnswersWithoutAServerOrAUsableToken) {
  attach(R"("accessToken":"SECRET-access","accessTokenExpires":"1600000000")", kEarly);
  advance(99ms);
  EXPECT_EQ(resultOf("a"), "pending");
  advance(1ms);
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_EQ(failure(), "No access token");

  call("b", "attach", R"({"identification":{"username":"ann"},"server":{"restServer":"ab"}})");
  EXPECT_EQ(resultOf("b"), "0");
  EXPECT_THAT(takeRequests(), IsEmpty());
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(RestAttach, RenamesTheUserAgentForOlderServers) {
  const std::vector<std::array<std::string, 3>> rows = {
      {"Ostrel.MobileOperator/2.1", "7.5", "VELMOR-TAMRIX.Quorvan/2.1"},
      {"Ostrel.MobileX/2", "6.9", "VELMOR-TAMRIX.Zarvik/2"},
      {"Ostrel./2", "unknown", "VELMOR-TAMRIX.Lumbrel/2"},
      {"Ostrel.Desk/2", "7.6", "Ostrel.Desk/2"},
      {"Ostrel.Desk 2/3", "7.5", "Ostrel.Desk 2/3"}};
  for (const auto& [name, version, expected] : rows) {
    again();
    attach(concat(kPassword, R"(,"useragent":")", name, '"'),
           concat(R"(,"provisioning":{"serverVersion":")", version, "\"}"));
    EXPECT_EQ(lastCall("pjsip.init").argument.getChildText("useragent"), expected);
  }
}

TEST_F(RestAttach, EachStepFailsInItsOwnWay) {
  struct Row {
    std::string identification;
    std::string early;
    Texts steps;
    std::string result;
    Text failure;  // "" for an answer without one, nothing for no answer.
  };
  const std::string with_token_server = R"([{"name":"IM_HOST_2","value":"im"}])";
  const std::vector<Row> rows = {
      {kAccessToken, kEarly, {"500 Oops"}, "500 Oops", {}},
      {kPassword, "", {with_token_server, "500 Oops", kServer, "{}"}, "0", ""},
      {kPassword, "", {"401 No"}, "USER_AUTHENTICATION_ERROR", "401 No"},
      {kPassword, kEarly, {"423 Locked"}, "0", "TOO_MANY_DEVICES"},
      {kPassword, "", {"403 ACCOUNT_LOCKED"}, "403 ACCOUNT_LOCKED", "403 ACCOUNT_LOCKED"},
      {kPassword, "", {"500 Oops", kServer, "{}", "[]"}, "0", ""},
      {kPassword, "", {"500 Oops", kServer, "{}", "502 Again"}, "502 Again", "502 Again"},
      {kPassword, "", {"[]", "503 Busy"}, "503 Busy", {}},
      {kPassword, kEarly, {kProvisioning, "503 Busy", "{}"}, "0", "503 Busy"},
      {kPassword, kEarly, {kProvisioning, "{}"}, "ENOENT: No server info", {}},
      {kPassword, "", {"[]", kServer, "404 Who"}, "404 Who", {}},
      {kPassword, "", {"[]", kServer, "null"}, "EmptyResponse", {}},
      {kPassword, "", {"[]", R"({"buildVersion":null})"}, "ENOENT: No server info", {}},
      {kPassword, "", {"[]", kServer, R"({"domainId":null})"}, "0", ""},
      {kPassword, "", {"[]", kServer, R"({"domainId":3})", "404 Where"}, "0", "404 Where"},
      {kPassword, "", {"[]", kServer, R"({"domainId":3,"gatewayId":5})", "{}", "404 Gone"}, "0", "404 Gone"},
      {kPassword, "", {"[]", kServer, R"({"domainId":".."})"}, kDotSegment, ""},
      {kPassword, kEarly, {kProvisioning, kServer, R"({"domainId":".."})"}, "0", kDotSegment},
      {kPassword, "", {"[]", kServer, R"({"domainId":3,"gatewayId":".."})", "{}"}, kDotSegment, {}},
      {kAccessToken, "", {R"({"token":"SECRET-token"})", "[]", kServer}, "MANDATORY_FIELD_EMPTY", {}},
      {R"("username":"ann")", "", {}, "403 No Valid Credentials", {}},
      {R"("username":"ann")", kEarly, {}, "0", "403 No Valid Credentials"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.steps) + row.early);
    again();
    attach(row.identification, row.early);
    serve(row.steps);
    EXPECT_EQ(resultOf("a"), row.result);
    EXPECT_EQ(answerOf("a") ? Text(concat(failure())) : std::nullopt, row.failure);
    EXPECT_EQ(takeRequests().size(), row.steps.size());
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(RestAttach, AStartThatFailsPreparesTheEnginesOnlyForEarlyUse) {
  returns("velmor_ostrel.submit", {-1, -1, -1, -1});
  attach(kPassword);
  EXPECT_EQ(resultOf("a"), "ConnectionError");
  EXPECT_THAT(takeRequests(), ElementsAre(kGetProvisioning, kGetServer));
  EXPECT_THAT(callsOf("pjsip.init"), IsEmpty());

  attach(kPassword, kEarly);
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_EQ(failure(), "ConnectionError");
  EXPECT_THAT(takeProgress("a"), ElementsAre("ReadyForEarlyUse"));
}

TEST_F(RestAttach, ARefusalKeepsTheHeldUserAndDomain) {
  given(R"({"user":{"id":"42","domainId":"3"},"domain":{"id":"3"}})");
  attach(kPassword, kEarly);
  serve({kProvisioning, kServer});
  respond(R"({"resultCode":"NO_USER"})");
  respond(R"({"resultCode":"NO_DOMAIN"})");
  EXPECT_THAT(answerOf("a"), Has(R"({"user":{"id":"42"},"domain":{"id":"3"},"failure":"NO_DOMAIN"})"));
}

TEST_F(RestAttach, GatewaysSupplyTheMissingNumbers) {
  attach(kPassword);
  serve({"[]", kServer, R"({"domainId":3,"locationGroupId":4,"gatewayId":1,"sipUri":"45@d"})",
         R"({"mobileOfficeGatewayId":6})", R"({"locationGroupData":{"gatewayId":5}})",
         R"({"id":5,"name":"1/2/3","postfixExtDigits":1})", R"({"id":6,"headNumber":"1/9","postfixExtDigits":2})"});
  EXPECT_THAT(takeRequests(), ElementsAre(kGetProvisioning, kGetServer, kGetUser, "GET domain/3", "GET group/4",
                                          "GET gateway/5", "GET gateway/6"));
  EXPECT_THAT(answerOf("a"), Has(R"({
      "user":{"gatewayId":"5","countryCode":"1","areaCode":"2","businessPhone":"+1235","headNumber":"+123"},
      "domain":{"mobileOfficeHeadNumber":"+19","mobileOfficePostfixExtDigits":"2","handoverNumber":"+1235"}})"));
  EXPECT_THAT(takePersisted(), Contains("user/businessPhone"));
}

TEST_F(RestAttach, OddGatewaysNeitherFailNorLoop) {
  constexpr auto kUser = R"({"domainId":3,"locationGroupId":"null","gatewayId":5,"sipUri":"45@d"})";
  attach(kPassword);
  serve({"[]", kServer, kUser, R"({"mobileOfficeGatewayId":0})", R"({"id":5,"name":"12","postfixExtDigits":"x"})"});
  EXPECT_EQ(section("user").getChildText("businessPhone"), "+1245");
  EXPECT_EQ(resultOf("a"), "0");

  constexpr auto kOwn = R"({"id":5,"name":"12","postfixExtDigits":"99999999999999999999999"})";
  attach(kPassword);
  serve({"[]", kServer, kUser, R"({"mobileOfficeGatewayId":6})", kOwn, kOwn});
  EXPECT_EQ(section("user").getChildText("businessPhone"), "+12");
  EXPECT_EQ(resultOf("a"), "0");
}

TEST_F(RestAttach, ANullGivesWayToTheNextSource) {
  attach(kPassword);
  serve({R"([{"name":"NORMALIZE_CC","value":"1"}])", kServer,
         R"({"domainId":3,"gatewayId":5,"sipUri":"45@d","businessPhone":null,"email":null,"userData":{"email":"a@b"}})",
         R"({"domainName":null,"name":"d"})", R"({"id":5,"headNumber":null,"name":"1/2/3","areaCode":null})"});
  EXPECT_THAT(answerOf("a"), Has(R"({"user":{"email":"a@b","areaCode":"2","businessPhone":"+12345","headNumber":"+123"},
                                     "domain":{"domainName":"d"}})"));
}

TEST_F(RestAttach, TheTokenIsRefreshedUntilTheAttachIsCancelled) {
  attach(kAccessToken);
  serve({kToken, "[]", kServer, "{}"});
  takeRequests();

  advance(420s);
  EXPECT_THAT(takeRequests(), ElementsAre(kGetToken));
  httpError("503 Busy");
  advance(60s);
  EXPECT_THAT(takeRequests(), ElementsAre(kGetToken));
  succeed(R"({"token":"SECRET\u0000"})");  // No token that a request could carry: a failure like the one before.
  advance(60s);
  EXPECT_THAT(takeRequests(), ElementsAre(kGetToken));
  succeed(R"({"token":"SECRET-new","expiresOn":1800000000000})");
  advance(1h);
  EXPECT_THAT(takeRequests(), IsEmpty());
  EXPECT_THAT(live(), ElementsAre("a"));

  cancel("a");
  advance(420s);
  EXPECT_THAT(live(), IsEmpty());
}

class StaleAttach : public RestAttach {
 protected:
  static constexpr auto kOld = R"(,"provisioning":{"SIPURI":"201@d","PWD":"SECRET-old","OUTBOUND_PROXY_HOST":"proxy"})";
  static constexpr auto kNew = R"([{"name":"SIPURI","value":"201@d"},{"name":"PWD","value":"SECRET-new"},
                                   {"name":"OUTBOUND_PROXY_HOST","value":"proxy"}])";
};

TEST_F(StaleAttach, EndsTheMonitorAndDetaches) {
  for (const auto* method : {"attach", "reAttach"}) {
    again();
    attach(kPassword, kOld, method);
    call("m", "monitorCalls", R"({"stack":"VOIP","monitorUri":"201@d"})");
    serve({kNew});
    EXPECT_EQ(resultOf("m"), kStale);
    EXPECT_EQ(resultOf("a"), "pending");
    advance(1ms);
    EXPECT_EQ(resultOf("a"), kStale);
    EXPECT_EQ(failure(), kStale);
    advance(1h);
    EXPECT_EQ(callsOf("pjsip.release").size(), 1);
    EXPECT_THAT(live(), IsEmpty());
  }
}

// The monitors of a channel end together, so the channel closes without asking for anything in between.
TEST_F(StaleAttach, EndsTheMonitorsOfAChannelAsOne) {
  attach(kPassword, kOld);
  call("m", "monitorCalls", R"({"stack":"REST"})");
  call("d", "monitorClientData", R"({"applications":{"a":"app"}})");
  call("q", "monitorMeetings");
  takeRequests();
  serve({kNew});
  EXPECT_EQ(resultOf("d"), kStale);
  EXPECT_THAT(takeRequests(), ElementsAre("CLOSE CLOSE"));
}

// What the layer added to the answer's provisioning comes back with it, and is not what the server changed.
TEST_F(StaleAttach, ProvisioningBroughtBackIsNoChange) {
  attach(kPassword);
  serve({kNew, kServer, "{}"});
  const auto brought = answerOf("a").getChild("provisioning");
  ASSERT_THAT(brought, Has(R"({"NORMALIZE_PLUS_REPLACE":"00","serverVersion":"7.8.0.1"})"));
  const auto early = concat(R"(,"provisioning":)", console::notationOf(brought));

  attach(kPassword, early);
  call("m", "monitorCalls", R"({"stack":"VOIP","monitorUri":"201@d"})");
  serve({kNew, kServer, "{}"});
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_EQ(failure(), std::nullopt);
  EXPECT_THAT(live(), ElementsAre("m"));

  attach(kPassword, early);
  serve({R"([{"name":"SIPURI","value":"201@d"},{"name":"PWD","value":"SECRET-new"},
             {"name":"OUTBOUND_PROXY_HOST","value":"proxy"},{"name":"NORMALIZE_PLUS_REPLACE","value":"011"}])"});
  advance(1ms);
  EXPECT_EQ(resultOf("a"), kStale);
  EXPECT_EQ(resultOf("m"), kStale);
}

TEST_F(StaleAttach, GoesOnWhenNothingRunsOrACallDoes) {
  attach(kPassword, kOld);
  serve({kNew, kServer, "{}"});
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_EQ(failure(), std::nullopt);

  attach(kPassword, kOld);
  call("m", "monitorCalls", R"({"stack":"VOIP","monitorUri":"201@d"})");
  call("c", "makeCall", R"({"destinationUri":"202"})");
  serve({kNew, kServer, "{}"});
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_EQ(failure(), kStale);
  EXPECT_THAT(live(), ElementsAre("m", "c"));
}

}  // namespace
}  // namespace pal::test
