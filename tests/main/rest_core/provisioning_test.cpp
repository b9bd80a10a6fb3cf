#include "main/rest_core/provisioning/checks.hpp"
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class RestProvisioning : public RestTest {
 protected:
  void query(std::string_view keys) {
    std::string items;
    for (const auto& key : elementOf(keys).children()) {
      items += concat(R"({"name":")", key.getName(), R"(","value":")", key.textView(), R"("},)");
    }
    call("q", "queryProvisioning");
    succeed(concat('[', items, R"({"name":"no value"}])"));
  }

  void dns(std::string_view type, std::string_view name, std::string_view records) {
    deliver("dns_resolver", "on_dns_response",
            concat(R"({"type":")", type, R"(","name":")", name, R"(","records":{"r":)", records, "}}"), "q");
  }

  Texts lookUps() const {
    Texts lines;
    for (const auto& lookup : callsOf("dns_resolver.submit")) {
      lines.push_back(concat(lookup.argument.getChildText("type"), ' ', lookup.argument.getChildText("name")));
    }
    return lines;
  }
};

TEST_F(RestProvisioning, IsStoredMappedAndSupplemented) {
  section("identification").appendText("devicehash", "a/b");
  query(R"({" a b-+.ä ":"1","CountryCode":"44","NORMALIZE_CC":"33","MainNumber":"123456","SIPURI":"u@x@d.example",
            "PWD":"SECRET","CSTA_GATEWAY_TRANSPORT":"TLS","PROVISIONING_URL":"https://one/rest/","REST_AUTH_METHOD":"a DIGEST",
            "PROVISIONING_URL_2":"https://two/v10","OUTBOUND_PROXY_HOST":"","SIPS_HOST":"sips","SIPS_PORT":"5062",
            "CSTA_GATEWAY_HOST":"csta","NAMESERVER":"ns","OUTBOUND_PROXY_DNSSRV":"_sips._tcp.a-b",
            "OUTBOUND_PROXY_DNSSRV_1":"_sips._tcp.a-b. 1 IN SRV 1 1 1 t."})");

  EXPECT_EQ(lastRequest().line, "GET settings/softclient/Fendral?udi=a%2Fb");
  EXPECT_THAT(answerOf("q").getChild("provisioning"), Has(R"({"a_b-+.__":"1","domainName":"d.example",
      "NORMALIZE_GREATER":"5","NORMALIZE_AC":"30","SIPS_HOST":"sips","SIPS_PORT":"5062","SIPS_SRTP_MODE":"true"})"));
  EXPECT_FALSE(answerOf("q").getChild("provisioning").hasAnyChild({"no_value", "NORMALIZE_EXTERNAL_CALL_PREFIX"}));
  EXPECT_FALSE(section("provisioning").hasChild("SIPS_SRTP_MODE"));
  EXPECT_THAT(section("server"), Has(R"({"restServer":"one","restServer2":"two","restServerUrl":"https://one/rest/v1",
      "restServerUrl2":"https://two/v10/v1","restAuthMethod":"Digest","cstaTransport":"tls","sipProxy":"sips",
      "sipProxyPort":"5062","sipProxyTransport":"tls"})"));
  EXPECT_THAT(section("user"), Has(R"({"countryCode":"33","businessPhone":"+123456"})"));
  EXPECT_THAT(section("identification"), Has(R"({"authname":"u","authpassword":"SECRET","mainNumber":"123456"})"));
  EXPECT_THAT(lookUps(), ElementsAre(" one", " two", "SRV _sips._tcp.a-b", " sips", " csta"));
  EXPECT_THAT(lastCall("dns_resolver.addServer").argument, Is(R"({"name":"ns"})"));
  EXPECT_THAT(takePersisted(), ElementsAre("user", "identification", "server", "prefixes", "provisioning"));
}

TEST_F(RestProvisioning, ADevicesOwnCredentialsWin) {
  section("identification").appendText("device", "2");
  query(R"({"SIPURI":"u@d","PWD":"SECRET","SIPURI_2":"u2@d","PWD_2":"SECRET-2"})");
  EXPECT_THAT(section("identification"), Has(R"({"authname":"u2","authpassword":"SECRET-2"})"));
}

TEST_F(RestProvisioning, OnlyRelease4GetsAnInternalNumberFromTheUsersAddress) {
  struct Row {
    std::string version;
    std::string uri;
    Text number;
  };
  const std::vector<Row> rows = {
      {"4.2", "12345@d", "12345"}, {"4.2", "123456@d", {}}, {"4.2", "12a@d", {}}, {"5.0", "12345@d", {}}};
  for (const auto& [version, uri, number] : rows) {
    section("serverInfo").replaceText("buildVersion", version);
    section("user").replaceText("sipUri", uri);
    query("{}");
    EXPECT_EQ(answerOf("q").getChildText("provisioning", "InternalNumber"), number) << version << ' ' << uri;
  }
}

TEST_F(RestProvisioning, AFailedQueryKeepsWhatIsHeld) {
  given(R"({"provisioning":{"MainNumber":"201"}})");
  call("q", "queryProvisioning");
  respond(R"({"resultCode":"NO_DEVICE","result":null})");
  EXPECT_EQ(resultOf("q"), "NO_DEVICE");
  EXPECT_THAT(section("provisioning"), Is(R"({"MainNumber":"201"})"));

  given(R"({"server":{"restServer":"sixsix"}})");
  call("q", "queryProvisioning");
  EXPECT_EQ(resultOf("q"), "ConnectionError");
}

TEST_F(RestProvisioning, OnlyTheBestNaptrRecordIsFollowed) {
  section("server").appendText("sipTransport", "tcp");
  query(R"({"OUTBOUND_PROXY_NAPTR":"n.example","OUTBOUND_PROXY_HOST":"proxy"})");
  dns("NAPTR", "n.example",
      R"([{"order":"1","flags":"A","replacement":"a"},{"order":"2","flags":"S","replacement":"b"}])");
  EXPECT_FALSE(section("server").hasChild("sipProxySRV"));

  dns("", "proxy", "[]");
  query(R"({"OUTBOUND_PROXY_NAPTR":"n.example","OUTBOUND_PROXY_HOST":"proxy"})");
  dns("NAPTR", "n.example", R"([{"flags":"S","replacement":"no order"},
      {"order":"99999999999999999999999","flags":"S","replacement":"beyond"},
      {"order":"10","preference":"20","flags":"S","replacement":"second"},
      {"order":"10","preference":"10","flags":"s","replacement":"_sip._udp.d"}])");
  EXPECT_EQ(section("provisioning").getChildText("OUTBOUND_PROXY_DNSSRV"), "_sip._udp.d");
  EXPECT_EQ(section("server").getChildText("sipProxySRV"), "_sip._tcp.d");
  EXPECT_EQ(lookUps().back(), "SRV _sip._tcp.d");
}

TEST_F(RestProvisioning, ACancelledQueryLooksUpNothingMore) {
  query(R"({"OUTBOUND_PROXY_NAPTR":"n.example","OUTBOUND_PROXY_HOST":"proxy"})");
  cancel("q");
  dns("NAPTR", "n.example", R"([{"order":"10","preference":"10","flags":"s","replacement":"_sip._udp.d"}])");
  EXPECT_EQ(lookUps().back(), " proxy");
  EXPECT_THAT(log(), HasSubstr("look-up of queryProvisioning q not sent: cancelled"));
  EXPECT_FALSE(section("server").hasChild("sipProxySRV_1"));
}

// Each answer names its look-up, so a copy is not taken for the answer to another.
TEST_F(RestProvisioning, ALookUpsAnswerTwiceIsOneAnswer) {
  query(R"({"OUTBOUND_PROXY_NAPTR":"n.example","OUTBOUND_PROXY_HOST":"proxy"})");
  const auto naptr = R"([{"order":"10","preference":"10","flags":"s","replacement":"_sip._udp.d"}])";
  dns("NAPTR", "n.example", naptr);
  dns("NAPTR", "n.example", naptr);
  EXPECT_THAT(log(), HasSubstr("dropped on_dns_response for q, which awaits no such answer"));
  EXPECT_EQ(lookUps().back(), "SRV _sip._udp.d");
  EXPECT_EQ(live(), Texts{"q"});
  dns("", "proxy", "[]");
  dns("SRV", "_sip._udp.d", R"([{"priority":"1","weight":"0","port":"5060","target":"a.d"}])");
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(RestProvisioning, SrvRecordsAreOrderedByPriorityAndWeight) {
  query(R"({"OUTBOUND_PROXY_DNSSRV":"srv","CSTA_GATEWAY_DNSSRV":"srv","OUTBOUND_PROXY_HOST":"proxy"})");
  dns("SRV", "srv", R"([{"priority":"20","weight":"5","port":"1","target":"c","ttl":"9"},{"priority":"5","weight":"0"},
      {"priority":"10","weight":"0","port":"1","target":"b"},{"priority":"10","weight":"0","port":"1","target":"a"},
      {"priority":"65536","weight":"0","port":"1","target":"beyond"}])");
  EXPECT_THAT(section("server"), Has(R"({"sipProxySRV_1":"srv. 3600 IN SRV 10 0 1 a.",
      "sipProxySRV_2":"srv. 3600 IN SRV 10 0 1 b.","cstaServerSRV_3":"srv. 9 IN SRV 20 5 1 c."})"));
  EXPECT_FALSE(section("server").hasChild("sipProxySRV_4"));

  advance(6s);
  dns("", "proxy", "[]");
  query(R"({"OUTBOUND_PROXY_DNSSRV":"srv","CSTA_GATEWAY_DNSSRV":"srv","OUTBOUND_PROXY_HOST":"proxy"})");
  dns("SRV", "srv", R"([{"priority":"1","weight":"60","port":"1","target":"x"},
                        {"priority":"1","weight":"40","port":"1","target":"y"},
                        {"priority":"1","weight":"0","port":"1","target":"z"}])");
  EXPECT_THAT(section("provisioning"), Has(R"({"OUTBOUND_PROXY_DNSSRV_1":"srv. 3600 IN SRV 1 40 1 y.",
      "CSTA_GATEWAY_DNSSRV_2":"srv. 3600 IN SRV 1 60 1 x."})"));
}

TEST_F(RestProvisioning, AStackWarnsOfTheKeysThatItLacks) {
  constexpr auto kSections = R"({"server":{"sipProxy":"proxy","sipProxyTransport":"tls"},"provisioning":{
      "MainNumber":"201","SIPURI":"201@d","PWD":"pw","OUTBOUND_PROXY_HOST":"proxy","OUTBOUND_PROXY_PORT":"80",
      "SIPS_HOST":"sips","NORMALIZE_CC":"","NORMALIZE_PLUS_REPLACE":"0","NORMALIZE_AC":"","NORMALIZE_NATIONAL":""}})";
  given(kSections);
  call("m", "monitorCalls", R"({"stack":"VOIP","monitorUri":"201@d"})");
  EXPECT_THAT(lastReport("m", "Warning"), Is(R"({"message":["Invalid provisioning: PWD",
      "Invalid provisioning: OUTBOUND_PROXY_PORT = 80","Invalid provisioning: SIPS_PORT missing",
      "Invalid provisioning: NORMALIZE_CC = ","Invalid provisioning: NORMALIZE_EXTERNAL_CALL_PREFIX missing"]})"));

  restartAttached();
  given(kSections);
  given(R"({"serverInfo":{"buildVersion":"4.9"}})");
  call("m", "monitorCalls", R"({"stack":"VOIP","monitorUri":"201@d"})");
  EXPECT_THAT(takeProgress("m"), Not(Contains("Warning")));
}

TEST_F(RestProvisioning, TheCstaStackAsksForItsGatewayAndNoProxy) {
  given(R"({"server":{"cstaServer":"gw.example","sipTransport":"tls"},"provisioning":{"MainNumber":"201",
      "SIPURI":"201@d","PWD":"SECRET","CSTA_GATEWAY_HOST":"gw","NORMALIZE_CC":"1","NORMALIZE_PLUS_REPLACE":"0",
      "NORMALIZE_NATIONAL":"","NORMALIZE_EXTERNAL_CALL_PREFIX":""}})");
  call("m", "monitorCalls", R"({"stack":"CSTA","monitorUri":"201@d"})");
  EXPECT_THAT(lastReport("m", "Warning"), Is(R"({"message":["Invalid provisioning: CSTA_GATEWAY_HOST = gw",
      "Invalid provisioning: CSTA_GATEWAY_PORT missing","Invalid provisioning: NORMALIZE_AC missing"]})"));
}

TEST_F(RestProvisioning, IceServersCountAsChangesUnlessStunAndTurnAreOff) {
  const auto held = elementOf(R"({"NAMESERVER":"","PWD":"SECRET-1","TURN_SERVER_URL":"turn:a","other":"1"})");
  const auto received = elementOf(R"({"PWD":"SECRET-2","MainNumber":"201"})");
  EXPECT_EQ(velmor_ostrel::significant_provisioning_changes(association(), held, received), 3);
  restart({.stun_turn = false});
  EXPECT_EQ(velmor_ostrel::significant_provisioning_changes(association(), held, received), 2);
}

// A host without a DNS resolver, which knows the addresses of two names.
class ResolvingHost : public testing::Test, Client, Facilities {
 protected:
  const Association& attachWith(std::string_view provisioning) {
    runtime_.call("a", "attach",
                  elementOf(concat(R"({"identification":{"username":"ann"},"provisioning":)", provisioning, '}')));
    return runtime_.association();
  }

 private:
  Text resolve(std::string_view name) override {
    if (name == "proxy") return "192.0.2.1";
    return name == "gateway" ? "192.0.2.2" : "";
  }
  void result(std::string_view, const ResultCode&, const Element&) override {}
  void progress(std::string_view, std::string_view, const Element&) override {}
  void ended(std::string_view) override {}

  SimulatedClock clock_;
  Runtime runtime_{*this, clock_, {.facilities = this}};
};

TEST_F(ResolvingHost, AddressesTakeThePlaceOfTheNamesThatResolve) {
  EXPECT_THAT(attachWith(R"({"SIPS_HOST":"proxy","CSTA_GATEWAY_HOST":"gateway","NORMALIZE_NATIONAL":"0"})"),
              Has(R"({"server":{"sipProxy":"192.0.2.1","cstaServer":"192.0.2.2"},
                      "domain":{"sip_proxy_host":"192.0.2.1"},"provisioning":{"SIPS_HOST":"proxy"}})"));

  const auto server =
      attachWith(R"({"OUTBOUND_PROXY_HOST":"unknown","PROVISIONING_URL":"https://proxy/rest"})").getChild("server");
  EXPECT_EQ(server.getChildText("sipProxy"), "unknown");
  EXPECT_FALSE(server.hasChild("restServer"));
}

using RestBranding = RestTest;

TEST_F(RestBranding, AsksByMeetingElseByEnterprise) {
  call("b", "queryBranding");
  EXPECT_EQ(resultOf("b"), "MANDATORY_PARAMETER_MISSING");

  section("user").appendText("enterpriseId", "7");
  call("b", "queryBranding");
  succeed(R"({"title":"T"})");
  EXPECT_THAT(answerOf("b"), Is(R"({"title":"T"})"));

  section("identification").appendText("meetingToken", "SECRET&");
  call("b", "queryBranding", R"({"enterpriseId":"8"})");
  respond(R"({"resultCode":"NO_BRANDING"})");
  EXPECT_EQ(resultOf("b"), "NO_BRANDING");
  EXPECT_THAT(takeRequests(), ElementsAre("GET branding/client?enterprise=7&clientType=TRESKO",
                                          "GET branding/client?searchString=SECRET%26&clientType=PLENVO"));
}

}  // namespace
}  // namespace pal::test
