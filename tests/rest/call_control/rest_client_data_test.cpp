#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using RestClientDataTest = RestTest;

TEST_F(RestClientDataTest, OnlyKeysWithAnApplicationPrefixAreStored) {
  call("s", "storeClientData", R"({"kvpairs":{"plain":"1",".x":"2","12.x":"3","a.x":"4","1b2.x":"",
      "kvpair":[{"key":"app.y","value":"5"},{"key":"app.z"},{"value":"6"}]}})");
  EXPECT_EQ(lastRequest().line, "PUT cliStorage");
  EXPECT_THAT(lastRequest().body, IsJson(R"({"a.x":"4","1b2.x":"","app.y":"5","app.z":""})"));
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("s"), "DENIED");
}

TEST_F(RestClientDataTest, QueriesAndDeletionsNeedASelection) {
  constexpr std::string_view kStored = R"({"app.a":"1","app.b":"","app.c":{"x":2}})";
  call("q", "queryClientData", R"({"applications":{"a":"app"},"kvkeys":{"k":["app.a","x","a&b"]},"jsonlike":"yes"})");
  succeed(kStored);
  EXPECT_THAT(answerOf("q"), Is(R"({"kvpairs":{"kvpair":[{"key":"app.a","value":"1"},{"key":"app.b","value":""}]}})"));
  call("q", "queryClientData", R"({"applications":{"a":"app"},"jsonlike":"TRUE"})");
  succeed(kStored);
  EXPECT_THAT(answerOf("q"), IsJson(kStored));

  call("d", "deleteClientData", R"({"kvkeys":{"k":"x"}})");
  EXPECT_EQ(resultOf("d"), "MANDATORY_PARAMETER_MISSING");
  call("d", "deleteClientData", R"({"kvkeys":{"k":"app.a"}})");
  EXPECT_THAT(takeRequests(), ElementsAre("GET cliStorage?key=app.a&key=a%26b&app=app", "GET cliStorage?app=app",
                                          "DELETE cliStorage?key=app.a"));
}

TEST_F(RestClientDataTest, TheMonitorNamesItsReportsByTheAction) {
  call("m", "monitorClientData", R"({"applications":{"a":["all","x","phone"]}})");
  EXPECT_THAT(lastRequest().body.getChild("filters"),
              IsJson(R"([{"name":"CLI_STORAGE","apps":["all","phone"]},{"name":"CLI_LOG","app":"phone"}])"));
  message(R"({"events":[{"name":"CLI_STORAGE","action":"STORE","key":"phone.pin","val":"SECRET"},
      {"name":"CLI_STORAGE","action":"DELETE"},{"name":"CLI_STORAGE","action":"delete"},{"name":"CLI_STORAGE","action":""},
      {"name":"CLI_LOG","action":"ADD","activeUntil":1700000000000},{"name":"CLI_LOG","action":"PUT"}]})",
          "m");
  EXPECT_THAT(takeProgress("m"), ElementsAre("ClientDataChanged", "ClientDataDeleted", "ClientDataDelete",
                                             "CLI_STORAGE", "LoggingConfigurationChanged", "LoggingConfigurationPut"));
  EXPECT_THAT(lastReport("m", "ClientDataChanged"), Is(R"({"name":"CLI_STORAGE","action":"STORE","key":"phone.pin",
      "val":"SECRET","kvpairs":{"kvpair":{"key":"phone.pin","value":"SECRET"}},"stack":"REST"})"));
  EXPECT_THAT(lastReport("m", "LoggingConfigurationChanged"), Is(R"({"name":"CLI_LOG","action":"ADD",
      "activeUntil":"1700000000000","validUntil":"2023-11-14T22:13:20.000Z","validUntilMillis":"1700000000000","stack":"REST"})"));
}

TEST_F(RestClientDataTest, TheMonitorSharesTheCallMonitorsChannelAndOutlivesIt) {
  call("calls", "monitorCalls");
  message(R"({"connection":"open"})", "calls");
  call("data", "monitorClientData", R"({"applications":{"a":"all"}})");
  EXPECT_EQ(lastRequest().id, "calls");
  EXPECT_THAT(lastRequest().body.getChild("filters"),
              IsJson(R"([{"name":"CTI"},{"name":"CLI_STORAGE","apps":["all"]}])"));
  takeRequests();

  constexpr std::string_view kEvents = R"({"events":[{"name":"CLIENT_RELOAD"},{"name":"CLI_STORAGE","action":"PUT"}]})";
  message(kEvents, "calls");
  call("s", "stopMonitor");
  message(kEvents, "calls");
  EXPECT_THAT(takeProgress("calls"), ElementsAre("ClientReloadRequested"));
  EXPECT_THAT(takeProgress("data"),
              ElementsAre("ClientReloadRequested", "ClientDataChanged", "ClientReloadRequested", "ClientDataChanged"));
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));
  EXPECT_THAT(lastRequest().body.getChild("filters"), IsJson(R"([{"name":"CLI_STORAGE","apps":["all"]}])"));

  call("s", "stopClientDataMonitor");
  EXPECT_EQ(resultOf("s"), "none");
  EXPECT_THAT(takeRequests(), ElementsAre("CLOSE CLOSE"));
}

}  // namespace
}  // namespace pal::test
