/*
 * Calls the operations that act on the engines directly, first with these engines left out, then
 * with chosen return codes, and then for the server settings they store. The expected texts show
 * which of them need a server section and which are answered without one.
 */
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

using Hooks = LayerTest;

TEST_F(Hooks, WithoutEnginesEachStillAnswers) {
  restart({.without = {"pjsip", "sipcsta", "vexlor", "pal.log_reload"}});
  for (const auto& [method, parameters, expected] : std::initializer_list<std::array<const char*, 3>>{
           {"startRinging", "{}", "device not available"},
           {"checkNetworkChange", "{}", "0"},
           {"prepareBackground", R"({"stack":"CSTA"})", "Selected stack not available"},
           {"putVexlorEvent", "{}", "0"},
           {"updateConfigurationParameters", R"({"vexlor":{}})", "0"},
           {"configureLogging", R"({"propertiesFile":"x"})", "0"},
           {"configureLogging", "{}", "MANDATORY_PARAMETER_MISSING"},
           {"enableTLS", "{}", "No server addresses"},
           {"setSRTP", "{}", "No server addresses"},
           {"disableTLS", "{}", "0"},
           {"disableTLS", R"({"UseSrtp":"0"})", "No server addresses"},
           {"switchTransport", R"({"stack":"CSTA","sipTransport":"tls"})", "0"},
           {"switchTransport", R"({"stack":"VOIP","sipTransport":"tcp"})", "No server addresses"},
           {"fakeIndication", R"({"transid":"x","stack":"VOIP","eventhandler":"h"})", "MANDATORY_PARAMETER_MISSING"},
           {"fakeIndication", R"({"transid":"x","stack":"VOIP","eventhandler":"h","e":""})", "ENOENT: no such method"},
       }) {
    call("h", method, parameters);
    EXPECT_EQ(resultOf("h"), expected) << method << parameters;
  }
  // An answer of 0 above does not mean an engine was called: the record stays empty for the whole
  // table.
  EXPECT_THAT(takeCalls(), IsEmpty());
}

TEST_F(Hooks, OnlyTheLastCodeIsReported) {
  // The codes are used up in order: the first call has two entries and takes -3 and 0, so it
  // reports 0, and the second takes -4.
  returns("vexlor.config_update", {-3, 0, -4});
  call("u", "updateConfigurationParameters", R"({"vexlor":[{},{}]})");
  EXPECT_EQ(resultOf("u"), "0");
  call("u", "updateConfigurationParameters", R"({"vexlor":{}})");
  EXPECT_EQ(resultOf("u"), "-4");

  // Here the engine's code does not reach the result.
  returns("pal.log_reload", {-5});
  call("l", "configureLogging", R"({"propertiesFile":"x"})");
  EXPECT_EQ(resultOf("l"), "0");
}

TEST_F(Hooks, SwitchesStoreTheirSettingsWithoutAnAccount) {
  given(R"({"server":{}})");
  call("s", "switchTransport", R"({"stack":"voip","sipTransport":"TLS","VerifyServer":"1","UseSrtp":"2"})");
  EXPECT_EQ(resultOf("s"), "0");
  EXPECT_THAT(section("server"),
              Is(R"({"sipTransport":"TLS","tls":{"sipTransport":"TLS","VerifyServer":"1"},"srtp":{"UseSrtp":"2"}})"));
  EXPECT_THAT(takePersisted(), ElementsAre("server", "server/tls", "server", "server/srtp"));

  // Changing to tcp removes the tls element that the first call stored, leaves srtp alone, and
  // reports nothing as persisted.
  call("s", "switchTransport", R"({"stack":"VOIP","sipTransport":"tcp"})");
  EXPECT_THAT(section("server"), Is(R"({"sipTransport":"tcp","srtp":{"UseSrtp":"2"}})"));
  EXPECT_THAT(takePersisted(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
