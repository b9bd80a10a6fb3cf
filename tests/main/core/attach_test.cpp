#include "support/layer_test.hpp"

namespace pal::test {
namespace {

class LocalAttach : public LayerTest {
 protected:
  LocalAttach() { restart({.without = {"rest"}}); }
};

TEST_F(LocalAttach, PreparesTheEnginesAndAnswers) {
  given(R"({"user":{"mobilePhone":"+4917","id":"7","other":"x"},"domain":{"domainName":"d.example"},
            "provisioning":{"MainNumber":"+4930555"},"logConfigPath":"/log"})");
  call("a", "attach", R"({
      "identification":{"username":"ann","domain":"d.example","password":"SECRET","useragent":"UA/1"},
      "server":{"cstaServer":"csta","restServer":"pbx.example","tls":"","dnsServer":"ns"},
      "logging":{"propertiesFile":"a.cf"}})");

  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_THAT(childNames(answerOf("a")), ElementsAre("user", "domain", "provisioning", "versions", "availableStacks"));
  EXPECT_THAT(answerOf("a").getChild("user"), Is(R"({"mobileNumber":"+4917","id":"7","sipUri":"+4930555@d.example"})"));
  EXPECT_THAT(answerOf("a").getChild("provisioning"), Is(R"({"MVOIP":"active"})"));
  EXPECT_THAT(answerOf("a"), Has(R"({"domain":{"handoverNumber":"+4930555"},"availableStacks":{"stack":"CSTA"}})"));
  EXPECT_EQ(section("identification").getChildText("provname"), "ann@d.example");

  EXPECT_THAT(takeCalls(), ElementsAre("pal.log_reload", "pjsip.configureLogging", "dns_resolver.addServer",
                                       "pjsip.init", "vexlor.init"));
  EXPECT_THAT(lastCall("dns_resolver.addServer").argument, Is(R"({"name":"ns"})"));
  EXPECT_THAT(lastCall("pjsip.init").argument,
              Is(R"({"useragent":"UA/1","use_tls":"true","rtp_nat_probation_cnt":"1000000","logConfigPath":"/log"})"));
  EXPECT_THAT(takePersisted(), ElementsAre("versions", "availableStacks"));

  call("a", "attach");
  EXPECT_THAT(childNames(section("versions")), ElementsAre("script", "interpreter"));
  EXPECT_THAT(childNames(section("versions").getChild("script")), ElementsAre("name", "revn", "date"));
}

TEST_F(LocalAttach, NeedsAUserNameOrAToken) {
  call("a", "attach", R"({"identification":{"domain":"d"}})");
  EXPECT_EQ(resultOf("a"), "MANDATORY_FIELD_EMPTY");
  EXPECT_THAT(takeCalls(), IsEmpty());

  call("a", "attach", R"({"identification":{"accessToken":"SECRET"}})");
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_FALSE(section("identification").hasChild("provname"));
}

TEST_F(LocalAttach, ReAttachMergesAndLeavesTheEnginesAlone) {
  given(R"({"server":{"cstaServer":"x","keep":"1"}})");
  call("r", "reAttach", R"({"identification":{"username":"ann","password":"SECRET"},"server":{"cstaServer":"csta"}})");
  EXPECT_THAT(section("server"), Is(R"({"cstaServer":"csta","keep":"1"})"));
  EXPECT_THAT(answerOf("r"), Has(R"({"availableStacks":{"stack":"CSTA"}})"));
  EXPECT_THAT(takePersisted(), ElementsAre("identification", "server", "availableStacks"));
  EXPECT_THAT(takeCalls(), IsEmpty());
}

// No CSTA session was opened, so none is ended.
TEST_F(LocalAttach, DetachReleasesAndEndsWithoutAResult) {
  call("d", "detach");
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.release"));
  advance(5000ms);
  EXPECT_THAT(takeCalls(), IsEmpty());
  EXPECT_EQ(resultOf("d"), "pending");
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
