#include "main/rest_core/collaboration.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

constexpr auto kMeetingToken = R"("meetingToken":"SECRET/t","meetingUniqueName":"unused","password":"SECRET &")";
constexpr auto kWidget = R"("webWidgetId":"w/1","webWidgetToken":"SECRET-w")";
constexpr auto kSession = R"({"meetingDataId":17,"session":"SECRET-key","jSessionId":"SECRET;j","created":1700000000000,
    "sipCredentials":{"username":"g7","domain":"d.example","password":"SECRET-sip","wssURL":"wss://edge/sip",
        "destination":"8017","stunHost":"stun:s","turn1Host":"turn:t","turnUser":"u","simulcastHdBitrate":900},
    "xmppCredentials":{"imUser":"iu","imToken":"SECRET-im","imHost2":"h","imChatRoomId":"r","imUrl":"no"}})";

class GuestAttach : public LayerTest {
 protected:
  GuestAttach() { restart({.without = {"dns_resolver"}}); }

  void attach(std::string_view identification) {
    call("a", "attach", concat(R"({"identification":{)", identification, R"(},
        "server":{"restServer":"pbx.example","restServerUrl":"https://pbx.example/SIPManagement"}})"));
  }
};

TEST_F(GuestAttach, AMeetingSessionBecomesProvisioning) {
  attach(kMeetingToken);
  EXPECT_EQ(lastRequest().line, "GET collaboration/auth?token=SECRET%2Ft&passphrase=SECRET%20%26");
  EXPECT_THAT(lastRequest().headers,
              ElementsAre(HasSubstr("Application"), "X-CollabAuth: SECRET/t", "X-CollabSession: SECRET/t"));
  EXPECT_EQ(lastRequest().whole.getChildText("restServerUrl"), "https://pbx.example/collabcontrol/rest/v1");
  succeed(kSession);

  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_THAT(answerOf("a").getChild("provisioning"), Is(R"({"SIPURI":"g7@d.example","PWD":"SECRET-sip",
      "MainNumber":"g7","OUTBOUND_PROXY_HOST":"edge","OUTBOUND_PROXY_PORT":"443","OUTBOUND_PROXY_TRANSPORT":"wss",
      "OUTBOUND_PROXY_WSS_URL":"wss://edge/sip","OUTBOUND_PROXY_DNSSRV":"_sips._tcp.edge","STUN_SERVER_URL":"stun:s",
      "TURN_SERVER_URL":"turn:t","TURN_SERVER_USER":"u","SIMULCAST_HD_BITRATE":"900","IM_USER":"iu",
      "IM_TOKEN":"SECRET-im","IM_HOST_2":"h","IM_CHAT_ROOM_ID":"r","domainName":"d.example"})"));
  EXPECT_THAT(answerOf("a"), Has(R"({"user":{"sipUri":"g7@d.example"},"availableStacks":{"stack":"VOIP"},
      "availableStackFeatures":{"REST":{"collabVideoTrackLayout":"available","meetingChats":"available"}},
      "meetingSession":{"meetingId":"17","sessionKey":"SECRET-key","createdMillis":"1700000000000",
                        "destinationUri":"sip:8017@d.example","chatRoomId":"r"}})"));
  EXPECT_THAT(section("server"), Has(R"({"sipProxy":"edge","sipProxyUrl":"wss://edge/sip"})"));
}

TEST_F(GuestAttach, ACancelledAttachInstallsNoAccount) {
  attach(kMeetingToken);
  cancel("a");
  succeed(kSession);
  EXPECT_EQ(resultOf("a"), "pending");
  EXPECT_FALSE(section("provisioning").hasChildren());
  EXPECT_FALSE(section("server").hasChild("sipProxy"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(GuestAttach, SessionsAreStoredAndLendTheirWebSession) {
  attach(kMeetingToken);
  succeed(kSession);
  for (const auto* name : {"17", "SECRET/t", "SECRET-key"}) {
    EXPECT_EQ(velmor_ostrel::getConferenceSessionKey(association(), name), "SECRET-key");
  }
  takePersisted();

  attach(kMeetingToken);
  EXPECT_THAT(lastRequest().line, testing::EndsWith("&jsessionid=SECRET%3Bj"));
  EXPECT_EQ(lastRequest().headers.back(), "Cookie: JSESSIONID=SECRET;j");
  succeed(R"({"meetingDataId":17,"sessionKey":"SECRET-new"})");
  EXPECT_THAT(takePersisted(), Contains("collabMeetings/m17"));
  EXPECT_FALSE(velmor_ostrel::getConferenceSession(association(), "SECRET-key"));
}

TEST_F(GuestAttach, WithStunAndTurnOffOnlyTheRenamedKeysAreWritten) {
  restart({.stun_turn = false});
  attach(kMeetingToken);
  succeed(kSession);
  EXPECT_THAT(section("provisioning"), Has(R"({"DISABLED_URL":"stun:s","DISABLED_USER":"u"})"));
  EXPECT_THAT(childNames(section("provisioning")), Not(Contains(HasSubstr("_SERVER_"))));
}

TEST_F(GuestAttach, AUniqueNameWithASparseSessionGivesNoStack) {
  attach(R"("meetingUniqueName":"a b","passphrase":"")");
  EXPECT_EQ(lastRequest().line, "GET collaboration/auth?uniqueName=a%20b");
  succeed(R"({"sipCredentials":{"username":"g","domain":"d","destination":"sips:1@e","turn1Host":"short",
                                "password":null,"wssURL":null},
              "xmppCredentials":{"imUser":null,"imToken":"SECRET"}})");
  EXPECT_THAT(answerOf("a"), Has(R"({"meetingSession":{"destinationUri":"sips:1@e"}})"));
  EXPECT_FALSE(section("provisioning").hasChildren());
  EXPECT_FALSE(section("availableStacks").hasChildren());
}

TEST_F(GuestAttach, AWidgetsDeviceBecomesProvisioning) {
  attach(kWidget);
  EXPECT_EQ(lastRequest().line, "GET webWidget/w%2F1?device=true");
  EXPECT_THAT(lastRequest().headers, ElementsAre("X-Ostrel-Application: c2d48f09-5a1e-4e76-b3c8-6f91a0e5d27b",
                                                 "Authorization: Bearer SECRET-w"));
  succeed(R"({"dialNumber":"800","outgoingNumber":"49/30/555","webSocketAddress":"wss://old","sipProxyWsUrl":"wss://p",
              "backupSipProxyWsUrl":null,"backupWebSocketAddress":"wss://b:8443",
              "device":{"userId":4,"sipUri":"w1@d","plainPassword":"SECRET"}})");

  const auto answer = answerOf("a");
  EXPECT_THAT(answer.getChild("provisioning"), Has(R"({"NORMALIZE_CC":"49","NORMALIZE_AC":"30","SIPURI":"w1@d",
      "PWD":"SECRET","OUTBOUND_PROXY_HOST":"p","OUTBOUND_PROXY_HOST_2":"b","OUTBOUND_PROXY_PORT_2":"8443"})"));
  EXPECT_THAT(answer, Has(R"({"user":{"id":"4","devices":{"device":{"sipUri":"w1@d","plainPassword":""}}},
      "availableStacks":{"stack":"VOIP"},"webWidget":{"device":{"plainPassword":""},"destinationUri":"sip:800@d"}})"));
  EXPECT_TRUE(startsWith(answer.getChildText("user", "sipUri"), "WW-"));
  EXPECT_EQ(section("identification").getChildText("webWidgetUri"), "w1@d");
}

TEST_F(GuestAttach, Failures) {
  struct Row {
    std::string identification;
    std::string reply;  // A body, an HTTP status, or empty when no request goes out.
    std::string result;
    bool has_answer;
  };
  const std::vector<Row> rows = {
      {kMeetingToken, R"({"resultCode":"SUCCESS"})", "ENOENT: No device for meeting", true},
      {kMeetingToken, R"({"result":{"sipCredentials":{}}})", "ENOENT: No device for meeting", true},
      {kMeetingToken, R"({"resultCode":"NO_MEETING"})", "NO_MEETING", false},
      {kMeetingToken, "401 No", "401 No", false},
      {R"("meetingToken":"SECRET\r\nX: y")", "", "EINVAL: line break in X-CollabAuth", false},
      {kWidget, R"({"result":{"dialNumber":null}})", "ENOENT: No webWidget device", true},
      {kWidget, "401 No", "USER_AUTHENTICATION_ERROR", true},
      {kWidget, "503 Busy", "503 Busy", true},
      {R"("webWidgetId":"w")", "", "MANDATORY_PARAMETER_MISSING", true},
      {R"("webWidgetId":"w","webWidgetToken":"SECRET\nX: y")", "", "EINVAL: line break in Authorization", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.identification + row.reply);
    attach(row.identification);
    EXPECT_EQ(takeRequests().empty(), row.reply.empty());
    if (!row.reply.empty()) row.reply.starts_with('{') ? respond(row.reply) : httpError(row.reply);
    EXPECT_EQ(resultOf("a"), row.result);
    EXPECT_EQ(answerOf("a").hasChild("versions"), row.has_answer);
  }
}

}  // namespace
}  // namespace pal::test
