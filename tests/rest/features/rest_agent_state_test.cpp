#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class RestAgentStateTest : public RestTest {
 protected:
  void giveAcdQueues() {
    given(R"({"acdQueues":{"q1":{"id":"1","agentId":"7"},"q2":{"id":"2","agentId":"8"},"q3":{"id":"3"}},
              "user":{"id":"42","devices":{"device":{"id":"5","sipUri":"desk@pbx.example"}}}})");
  }
};

TEST_F(RestAgentStateTest, AnOldServerListsTheActiveCallQueueFeatures) {
  given(R"({"serverInfo":{"buildVersion":"5.0.9"},"provisioning":{"MainNumber":"49301"}})");
  call("q", "enableCallQueue");
  EXPECT_THAT(takeRequests(), ElementsAre("GET feat/callQueue"));
  succeed(R"([{"id":1,"featId":12,"featStatus":"ACTIVE","firstName":"Help","lastName":"Desk","numbers":[],
               "agents":[{"state":"NOBODY"},{"uri":"@pbx.example","state":"NOBODY"},{"uri":"+49301@pbx.example","state":"LOGGED_IN"}]},
              {"featId":13,"featStatus":"INACTIVE"},{"featId":14,"featStatus":"ACTIVE","name":"Sales"}])");
  EXPECT_THAT(answerOf("q"), Is(R"({"callQueue":[
      {"name":"HelpDesk","id":"12","featId":"12","featStatus":"ACTIVE","firstName":"Help","lastName":"Desk","agentState":"LOGGED_IN"},
      {"name":"Sales","id":"14","featId":"14","featStatus":"ACTIVE","agentState":""}]})"));

  call("q", "queryCallQueue");
  respond(R"({"resultCode":"SUCCESS"})");
  EXPECT_EQ(resultOf("q"), "Empty_Response");
}

TEST_F(RestAgentStateTest, ACallCentresQueuesComeFirst) {
  call("q", "queryCallQueue");
  succeed(R"([{"id":1}])");
  succeed("[]");
  succeed(R"([{"featId":12,"featStatus":"ACTIVE"}])");
  EXPECT_THAT(takeRequests(), ElementsAre("GET acdQueue/list", "GET queueAgent/list", "GET feat/callQueue"));
  EXPECT_EQ(answerOf("q").getFirstChild().getChildText("acdQueueId"), "1");
  EXPECT_EQ(answerOf("q").getFirstChild().getNextChild().getChildText("id"), "12");
}

TEST_F(RestAgentStateTest, TheChainGoesOnAfterFailuresAndListsOnlyItsOwn) {
  giveAcdQueues();
  call("other", "agentLogout", R"({"id":["90","91"]})");
  httpError("500 Oops");
  takeRequests();

  call("a", "agentLogin", R"({"queueId":["1","12","3"],"ID":"2","agentState":"ON_BREAK","devId":"5"})");
  respond(R"({"resultCode":"DENIED"})");
  succeed();
  httpError("500 Oops");
  EXPECT_THAT(takeRequests(),
              ElementsAre("PUT feat/callQueue?state=LOGGED_IN&featId=12", "PUT acdQueue/3/state?state=ON_BREAK",
                          "PUT queueAgent/state?state=ON_BREAK&agents=7,8&dev=desk%40pbx.example"));
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_THAT(answerOf("a"), Is(R"({"failedQueue":{"id":["12","1","2"]}})"));
}

TEST_F(RestAgentStateTest, AQueuesKindIsLookedUpWhenItsTurnComes) {
  call("a", "agentLogin", R"({"id":["12","3"]})");
  giveAcdQueues();
  succeed();
  EXPECT_EQ(lastRequest().line, "PUT acdQueue/3/state?state=LOGGED_IN");
}

TEST_F(RestAgentStateTest, WithoutCredentialsEveryQueueOfALongListFails) {
  constexpr std::size_t kQueues = 30'000;
  section("identification").removeChild("password");
  std::string ids = "0";
  for (std::size_t id = 1; id < kQueues; ++id) ids += concat(',', id);
  call("a", "agentLogin", concat(R"({"id":[)", ids, "]}"));
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_EQ(childNames(answerOf("a").getChild("failedQueue")).size(), kQueues);

  call("a", "agentLogin", R"({"id":"12"})");
  EXPECT_EQ(resultOf("a"), "403 No Valid Credentials");
}

TEST_F(RestAgentStateTest, ALoneRequestDecidesTheResult) {
  giveAcdQueues();
  call("a", "agentLogin", R"({"id":"12"})");
  succeed();
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_FALSE(answerOf("a"));

  call("a", "agentLogout", R"({"queueID":"1","devId":""})");
  EXPECT_EQ(lastRequest().line, "PUT queueAgent/state?state=LOGGED_OUT&agents=7&dev=");
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("a"), "DENIED");

  call("a", "agentLogin", R"({"id":""})");
  EXPECT_EQ(resultOf("a"), "MANDATORY_PARAMETER_MISSING");
}

TEST_F(RestAgentStateTest, WithoutIdsAllQueuesAreMeant) {
  giveAcdQueues();
  call("a", "agentLogout", R"({"devId":"sips:desk@pbx.example;transport=tls"})");
  succeed();
  httpError("500 Oops");
  EXPECT_THAT(takeRequests(), ElementsAre("PUT feat/callQueue?state=LOGGED_OUT",
                                          "PUT acdQueue/state?state=LOGGED_OUT&dev=desk%40pbx.example"));
  EXPECT_THAT(answerOf("a"), Is(R"({"failedQueue":""})"));

  call("a", "agentLogin");
  httpError("500 Oops");
  httpError("503 Busy");
  EXPECT_EQ(resultOf("a"), "503 Busy");
}

}  // namespace
}  // namespace pal::test
