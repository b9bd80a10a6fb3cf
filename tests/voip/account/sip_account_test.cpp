/*
 * Checks how the settings of an association turn into the SIP account handed to the pjsip engine,
 * and how that account is changed, probed and refreshed later. The account tests set sections,
 * provoke an attach and compare the argument of newAccount; the later ones look at modifyAccount,
 * at the feature list or at the timing of prepare_background. Engine return codes are scripted
 * before the step that meets them. Some tests reach the VoIP module directly, with a pending
 * transaction that exists just to be passed in.
 */
#include "support/sip_account_test.hpp"

#include "main/core/stacks.hpp"
#include "voip/user_agent.hpp"

namespace pal::test {
namespace {

class VoipAccount : public SipAccountTest {
 protected:
  // The fixture leaves the engine active, as if an account existed. Switching it off makes the
  // next VOIP request create one first, so the audio request serves merely as a trigger.
  void attachOnDemand() {
    setActive("pjsip", false);
    call("a", "setDeviceAudio", R"({"stack":"VOIP"})");
  }

  // A given section replaces the one of the same name from begin(), and the others stay. With just
  // a port under "server", the fixture's sipProxy is gone, while its domain pbx.example remains.
  Element accountFrom(std::string_view sections, console::SessionOptions options = {.without = {"rest"}}) {
    begin(std::move(options));
    given(sections);
    attachOnDemand();
    return argumentOf("newAccount");
  }
};

// Is() compares the whole notation, so an added, missing or moved child fails. Several values are
// derived: "w7@x" becomes widget=w7, the ports 10000 to 10100 a count of 100, the IPv6 proxy gets
// brackets, the second proxy shares port 5061, and STUN and TURN addresses without a port get
// 3478. The main number 201 and the provisioned domain win over the username and the sipUri in the
// ID.
TEST_F(VoipAccount, HasItsChildrenInOrder) {
  EXPECT_THAT(accountFrom(R"({
    "identification":{"username":"ann","authname":"a.n","password":"SECRET","sipUri":"other@x.example",
      "webWidgetUri":"w7@x","sharingGroup":"g","sharingInstance":"i","devicehash":"h","useragent":"desk/1",
      "ClientCertificates":"cert","ClientPrivateKey":"SECRET key"},
    "server":{"sipProxy":"fd00::1","sipProxyPort":"5061","sipProxyTransport":"TLS","sipProxy2":"b.example",
      "sipProxyNAPTR":"n.example","sipProxyCert":"yes","sipRegistrationInterval":"300"},
    "user":{"firstName":"Ann","lastName":"Lee"},"collaboration":{"directMedia":"true"},"security":{"zrtp":{}},
    "provisioning":{"domainName":"p.example","MainNumber":"201","KEEP_ALIVE_ACTIVE":"true",
      "RTP_MEDIA_PORT_START":"10000","RTP_MEDIA_PORT_END":"10100","STUN_SERVER_URL":"stun:s.example",
      "TURN_SERVER_URL":"t.example","TURN_SERVER_USER":"tom","TURN_SERVER_PASSWORD":"SECRET"}})",
                          {.stun_turn = true}),
              Is(R"({"priority":"5","id":"sip:201@p.example;widget=w7","reg_uri":"sip:p.example",
    "proxy":"sip:[fd00::1]:5061;transport=tls","proxy2":"sip:b.example:5061;transport=tls","proxy_naptr":"n.example",
    "proxy_transport":"tls","mediaLabel":"Ann Lee","sharingGroup":"g","sharingInstance":"i","transport":"tls",
    "allow_via_rewrite":"false","allow_contact_rewrite":"false","ka_interval":"60",
    "contact_uri_params":";transport=tls;line=g!h;x-ts","cred_info":{"realm":"*","username":"a.n","password":"SECRET"},
    "country_code":"49","area_code":"30","reg_timeout":"300",
    "tls":{"VerifyServer":"true","ClientCertificates":"cert","ClientPrivateKey":"SECRET key"},
    "srtp":{"UseSrtp":"mandatory"},"rtp_port_start":"10000","rtp_port_count":"100","iceurl":"stun:s.example:3478",
    "iceurl2":"turn:t.example:3478","turnuser":"tom","turnpwd":"SECRET","zrtp":{"use":"optional"},"useragent":"desk/1"})"));
}

TEST_F(VoipAccount, FindsItsRouteAndMediaSettings) {
  struct Row {
    const char* sections;
    const char* expected;
    // A child that must be absent, since Has() accepts extra children and can't show that
    // something was left out.
    const char* left_out;
  };
  // The rows cover choices between sources. An SRV name for udp is rewritten to _tcp when the
  // transport is TCP, and a record that can't be read is dropped. A usable record beats sipProxy:
  // a.example:5070 instead of p.example. "ws" with a tls section becomes wss, and a wss URL
  // without a port gives 443. Equal start and end ports leave out the count. The provisioned
  // "0400" is refused without falling back to the 4000 under "rtp". A TURN URL numbered _4 without
  // a _3 gives no iceurl3.
  for (const auto& [sections, expected, left_out] : std::initializer_list<Row>{
           {R"({"server":{"sipProxyPort":"5070"},"identification":{"username":"bo","domain":"abc"}})",
            R"({"id":"sip:bo@pbx.example","proxy":"sip:pbx.example;transport=udp","cred_info":{"password":""}})",
            "srtp"},
           {R"({"server":{"sipTransport":"TCP","sipProxySRV":"_sip._udp.x","sipProxySRV_2":"junk",
                "sipProxySRV_1":"_sip._udp.x. 60 IN SRV 1 2 5060 fd00::2."}})",
            R"({"proxy":"sip:fd00::2:5060;transport=tcp","proxy_dnssrv":"_sip._tcp.x","transport":"tcp",
                "proxy_srvrec1":"_sip._tcp.x. 60 IN SRV 1 2 5060 fd00::2."})",
            "proxy_srvrec2"},
           {R"({"server":{"sipProxy":"p.example","sipProxySRV_1":"_sip._tcp.x. 60 IN SRV 1 2 5070 a.example."}})",
            R"({"proxy":"sip:a.example:5070;transport=udp","proxy_transport":"udp"})", "proxy_srvrec1"},
           {R"({"server":{"sipProxySRV":"_sips._tcp.x"},"provisioning":{"SIPS_SRTP_MODE":"Disabled"}})",
            R"({"transport":"tls","srtp":{"UseSrtp":"disabled"}})", "proxy_transport"},
           {R"({"server":{"sipTransport":"ws","tls":{}},
                "provisioning":{"SIPS_HOST":"s.example","SIPS_PORT":"5061","SIPS_HOST_2":"[fd00::3]"}})",
            R"({"proxy":"sip:s.example:5061;transport=tls","proxy2":"sip:[fd00::3]:5061;transport=tls",
                "transport":"wss","tls":""})",
            "proxyurl"},
           {R"({"server":{"sipTransport":"wss","sipProxyWssUrl":"wss://w.example/sip","sipProxyWssUrl2":"wss://v"}})",
            R"({"proxy":"sip:w.example:443;transport=wss","proxyurl":"wss://w.example/sip","proxyurl2":"wss://v"})",
            "tls"},
           {R"({"rtp":{"port_start":"4000","port_end":"4000"}})", R"({"rtp_port_start":"4000"})", "rtp_port_count"},
           {R"({"rtp":{"port_start":"4000"},"provisioning":{"RTP_MEDIA_PORT_START":"0400"}})", "{}", "rtp_port_start"},
           {R"({"provisioning":{"STUN_SERVER_BACKUP_URL":"b.example","TURN_SERVER_HOST":"t.example",
                "TURN_SERVER_PORT":"443","TURN_SERVER_URL_2":"u.example","TURN_SERVER_URL_4":"v.example"}})",
            R"({"iceurl":"stuns:t.example:443?transport=tcp","iceurl2":"turn:u.example:3478"})", "iceurl3"},
       }) {
    // Starts a new session for each row, so no setting carries over to the next.
    const auto account = accountFrom(sections, {.without = {"rest"}, .stun_turn = true});
    // An expected "{}" means that just the absent child matters. Has() would then compare the
    // element's own text, so the check is skipped. Value() gives a plain bool, which is why the
    // account is printed by hand.
    EXPECT_TRUE(!elementOf(expected).hasChildren() || testing::Value(account, Has(expected)))
        << testing::PrintToString(account);
    EXPECT_FALSE(account.hasChild(left_out)) << sections;
  }
}

TEST_F(VoipAccount, TheVariantWithoutStunAndTurnPassesOverTheirKeys) {
  const auto account = accountFrom(R"({"provisioning":{"STUN_SERVER_URL":"s.example","TURN_SERVER_HOST":"t.example"}})",
                                   {.without = {"rest"}, .stun_turn = false});
  // With stun_turn on, a TURN_SERVER_HOST does produce an iceurl, as the last row of the test
  // above shows.
  EXPECT_FALSE(account.hasChild("iceurl"));
}

TEST_F(VoipAccount, AFailedAttachIsTheOnlyResult) {
  returns("pjsip.newAccount", {9});
  attachOnDemand();
  EXPECT_EQ(resultOf("a"), "E9: Failure 9");
  // The audio request that caused the attach ends with the attach's error, and nothing further is
  // asked of the engine.
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.newAccount"));

  // Empties the domain section, so the attach fails on a missing field before the engine is asked.
  // The earlier take has cleared the list, so the empty one below speaks for this attempt alone.
  given(R"({"domain":{}})");
  attachOnDemand();
  EXPECT_EQ(resultOf("a"), "MANDATORY_FIELD_EMPTY");
  EXPECT_THAT(takeCalls(), IsEmpty());
}

// Without the engine's own texts, a known code gets a built-in name and an unknown one its bare
// number without the sign: -9 gives "error 9". The positive 16 reads as success.
TEST_F(VoipAccount, ErrorTextsDoNotNeedStrerror) {
  begin({.without = {"pjsip.strerror"}});
  EXPECT_EQ(pjsip::errmsg(association(), -2), "ENOENT: No such call identifier");
  EXPECT_EQ(pjsip::errmsg(association(), -9), "error 9");
  EXPECT_EQ(pjsip::errmsg(association(), 16), "SUCCESS");
}

TEST_F(VoipAccount, TlsSwitchesReachIt) {
  call("t", "enableTLS");
  EXPECT_EQ(resultOf("t"), "0");
  // Without parameters there is nothing to change, so the call succeeds and the account is left
  // alone.
  EXPECT_THAT(takeCalls(), IsEmpty());

  call("t", "switchTransport", R"({"stack":"VOIP","sipTransport":"tls","VerifyServer":"true"})");
  EXPECT_THAT(argumentOf("modifyAccount"), Has(R"({"transport":"tls","tls":{"VerifyServer":"true"}})"));
  call("t", "switchTransport", R"({"stack":"VOIP","sipTransport":"tcp"})");
  EXPECT_THAT(argumentOf("modifyAccount"), Has(R"({"transport":"tcp"})"));

  // The codes are used up in order: -9 fails enableTLS, and 3 goes to disableTLS, where a positive
  // number counts as success. For newAccount above, a positive 9 was a failure.
  returns("pjsip.modifyAccount", {-9, 3});
  call("t", "enableTLS", R"({"Version":"1.3"})");
  EXPECT_EQ(resultOf("t"), "E9: Failure 9");
  call("t", "disableTLS");
  EXPECT_EQ(resultOf("t"), "SUCCESS");
  // Counts every modifyAccount since the start, including the one that failed. The first enableTLS
  // is missing because it sent none.
  EXPECT_THAT(sent("modifyAccount", "transport"), ElementsAre("tls", "tcp", "tls", "tcp"));
}

TEST_F(VoipAccount, NewTurnCredentialsReachItWithoutAnsweringTheCaller) {
  begin({.without = {"rest"}, .stun_turn = true});
  given(R"({"provisioning":{"TURN_SERVER_URL":"t.example","TURN_SERVER_USER":"tom","TURN_SERVER_PASSWORD":"SECRET"}})");
  // Opens a transaction that stays pending, because updateTurnCredentials() needs one to work for.
  call("g", "getDeviceAudio");
  stacks(association())
      .voip->updateTurnCredentials(association(), *association().findTransaction("g"),
                                   elementOf(R"({"userName":"","password":"new SECRET"})"));
  // The empty user name leaves the provisioned "tom" in place, while the new password replaces the
  // old. The exact match also shows that no other setting is sent again.
  EXPECT_THAT(argumentOf("modifyAccount"),
              Is(R"({"id":"sip:ann@pbx.example","turnuser":"tom","turnpwd":"new SECRET"})"));
  // The update borrows the transaction and must not finish it, whatever the engine says about the
  // account.
  EXPECT_EQ(resultOf("g"), "pending");
}

TEST_F(VoipAccount, FeaturesFollowTheServerVersionAndTheProbe) {
  // Begins a new session per case, because version and probe result both have to be in place
  // before the features are listed. The probe is the scripted return code of pjsip.set_zrtp.
  const auto featuresOf = [&](std::string_view version, int probe) {
    begin({});
    given(concat(R"({"serverInfo":{"buildVersion":")", version, R"("}})"));
    returns("pjsip.set_zrtp", {probe});
    call("g", "getDeviceAudio");
    auto list = newElement("VOIP");
    stacks(association()).voip->listFeatures(association(), *association().findTransaction("g"), list);
    return list;
  };
  EXPECT_THAT(featuresOf("6.2.0.48", 0), Is(R"({"zrtp":"available","mediaImplementation":"pjsip"})"));
  EXPECT_THAT(featuresOf("7.0.0.26", -38), Is(R"({"mediaImplementation":"webrtc"})"));
  for (const auto* version : {"6.2.0.49", "6.2.1.0", "7.0.0.27"}) {
    EXPECT_THAT(featuresOf(version, -1),
                Is(R"({"selfInGroupSubscription":"available","mediaImplementation":"native"})"));
  }
}

TEST_F(VoipAccount, BackgroundRefreshRetriesUntilItsCountRunsOut) {
  returns("pjsip.prepare_background", {-9});
  call("b", "prepareBackground", R"({"stack":"VOIP","retryRegistration":"true"})");
  // Stops one millisecond short, so the two steps together pin the timeout to 1350 ms exactly.
  advance(1349ms);
  EXPECT_EQ(resultOf("b"), "pending");
  advance(1ms);
  EXPECT_EQ(resultOf("b"), "ETIMEOUT: No successful registration");
  // The six calls include the first one, made before any waiting.
  EXPECT_EQ(callsOf("pjsip.prepare_background").size(), 6U);

  // The count is too large for a 64-bit integer. It has to act as a very long retry, not overflow
  // into one that has run out.
  call("c", "prepareBackground", R"({"stack":"VOIP","retryRegistration":"99999999999999999999999"})");
  advance(35s);
  EXPECT_EQ(resultOf("c"), "pending");
  // The refresh would go on retrying, so the test ends it and checks that the transaction is gone.
  cancel("c");
  EXPECT_THAT(live(), IsEmpty());

  returns("pjsip.prepare_background", {-9});
  // With a count of 0 the first failure is the result at once, where "true" above kept the
  // transaction pending.
  call("d", "prepareBackground", R"({"stack":"VOIP","retryRegistration":"0"})");
  EXPECT_EQ(resultOf("d"), "E9: Failure 9");
}

TEST_F(VoipAccount, BackgroundRefreshEndsWithARegistrationInForce) {
  call("b", "prepareBackground", R"({"stack":"VOIP","retryRegistration":"2"})");
  // A refused registration, with an expiration of 0, doesn't end the refresh; the one with status
  // 200 and time left does.
  sip("RegistrationEvent", R"({"status":"503","reason":"Unreachable","expiration":"0"})");
  advance(500ms);
  EXPECT_EQ(resultOf("b"), "pending");
  sip("RegistrationEvent", R"({"status":"200","expiration":"300"})");
  EXPECT_EQ(resultOf("b"), "0");
  advance(35s);
  // The total is the first call plus the two retries asked for. The long wait shows that no timer
  // goes on after the result.
  EXPECT_EQ(callsOf("pjsip.prepare_background").size(), 3U);
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
