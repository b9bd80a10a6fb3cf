/*
 * Drives attach, reAttach and detach through the layer's call interface and then reads back the
 * result, the answer, the stored sections, the engine calls and the list of persisted sections.
 * The first group of tests runs with "rest" left out and looks at the engines; the second keeps it
 * and checks what remains of one user's account when a reAttach names another. takeCalls and
 * takePersisted empty their lists as they return them, so a later check sees just what happened
 * since.
 */
#include "support/rest_test.hpp"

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
  // The sipUri is not in the stored user: it is put together from MainNumber and the domain name,
  // +4930555 and d.example. mobilePhone goes out as mobileNumber, and other is left out.
  EXPECT_THAT(answerOf("a").getChild("user"), Is(R"({"mobileNumber":"+4917","id":"7","sipUri":"+4930555@d.example"})"));
  EXPECT_THAT(answerOf("a").getChild("provisioning"), Is(R"({"MVOIP":"active"})"));
  EXPECT_THAT(answerOf("a"), Has(R"({"domain":{"handoverNumber":"+4930555"},"availableStacks":{"stack":"CSTA"}})"));
  EXPECT_EQ(section("identification").getChildText("provname"), "ann@d.example");

  // ElementsAre fixes the order as well: the log is set up and the name server added before
  // pjsip.init.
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
  // A domain alone identifies nobody, so the attach is refused before an engine is touched.
  call("a", "attach", R"({"identification":{"domain":"d"}})");
  EXPECT_EQ(resultOf("a"), "MANDATORY_FIELD_EMPTY");
  EXPECT_THAT(takeCalls(), IsEmpty());

  // A token does without a username, but then there is nothing to build a provname from.
  call("a", "attach", R"({"identification":{"accessToken":"SECRET"}})");
  EXPECT_EQ(resultOf("a"), "0");
  EXPECT_FALSE(section("identification").hasChild("provname"));
}

TEST_F(LocalAttach, ReAttachMergesAndLeavesTheEnginesAlone) {
  given(R"({"server":{"cstaServer":"x","keep":"1"}})");
  call("r", "reAttach", R"({"identification":{"username":"ann","password":"SECRET"},"server":{"cstaServer":"csta"}})");
  // The merge works on single fields: cstaServer changes from x to csta, while keep, which the
  // request does not mention, survives.
  EXPECT_THAT(section("server"), Is(R"({"cstaServer":"csta","keep":"1"})"));
  EXPECT_THAT(answerOf("r"), Has(R"({"availableStacks":{"stack":"CSTA"}})"));
  EXPECT_THAT(takePersisted(), ElementsAre("identification", "server", "availableStacks"));
  EXPECT_THAT(takeCalls(), IsEmpty());
}

// No CSTA session was opened, so none is ended.
TEST_F(LocalAttach, DetachReleasesAndEndsWithoutAResult) {
  call("d", "detach");
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.release"));
  // The first takeCalls has emptied the list, so an engine call made in these five seconds would
  // show up.
  advance(5000ms);
  EXPECT_THAT(takeCalls(), IsEmpty());
  // No result and no live transaction together mean that the detach was ended, not that it is
  // still waiting.
  EXPECT_EQ(resultOf("d"), "pending");
  EXPECT_THAT(live(), IsEmpty());
}

// What an account of ann holds for her alone.
constexpr auto kAnnsAccount = R"({
    "identification":{"username":"ann","domain":"pbx.example","provname":"ann@pbx.example","password":"SECRET-pw",
        "useragent":"UA/1","accessToken":"SECRET-at","accessTokenExpires":"1800000000000",
        "restBearerToken":"SECRET-bt","restBearerExpires":"1800000000000",
        "restCookies":{"X-Ostrel-AuthToken":{"token":"SECRET-ck","expiresOnMillis":"1800000000000"},
                       "JSESSIONID":{"token":"SECRET-js"}},
        "userAuthToken":"SECRET-ut","authname":"201@pbx.example","authpassword":"SECRET-ap","meetingToken":"SECRET-mt",
        "passphrase":"SECRET-pp","plenvoToken":"SECRET-pt","webWidgetToken":"SECRET-wt",
        "ClientCertificates":"ann.pem","ClientPrivateKey":"SECRET-pk",
        "sipUri":"201@pbx.example","mainNumber":"+4930555201","internalNumber":"201"},
    "server":{"restServer":"pbx.example","restServerUrl":"https://pbx.example/SIPManagement/rest/v1"},
    "collabMeetings":{"m7":{"sessionKey":"SECRET-sk","jSessionId":"SECRET-sj"}},
    "meetingSession":{"sessionKey":"SECRET-gk"},
    "webWidget":{"id":"w1"},
    "provisioning":{"SIPURI":"201@pbx.example","PWD":"SECRET-sp","SIPURI_desk":"202@pbx.example","PWD_desk":"SECRET-dp",
        "IM_USER":"ann","IM_TOKEN":"SECRET-im","REST_BEARER_TOKEN":"SECRET-rb","TURN_SERVER_USER":"ann-turn",
        "TURN_SERVER_PASSWORD":"SECRET-tp","MainNumber":"+4930555201"}})";

// Every credential of that account, and every name that stands for ann, as paths from the association.
constexpr auto kAnnsOwn = std::to_array<std::string_view>({
    "identification/password",
    "identification/accessToken",
    "identification/accessTokenExpires",
    "identification/restBearerToken",
    "identification/restBearerExpires",
    "identification/restCookies",
    "identification/userAuthToken",
    "identification/authname",
    "identification/authpassword",
    "identification/meetingToken",
    "identification/passphrase",
    "identification/plenvoToken",
    "identification/webWidgetToken",
    "identification/ClientCertificates",
    "identification/ClientPrivateKey",
    "identification/sipUri",
    "identification/mainNumber",
    "identification/internalNumber",
    "collabMeetings",
    "meetingSession",
    "webWidget",
    "provisioning/SIPURI",
    "provisioning/PWD",
    "provisioning/SIPURI_desk",
    "provisioning/PWD_desk",
    "provisioning/IM_USER",
    "provisioning/IM_TOKEN",
    "provisioning/REST_BEARER_TOKEN",
    "provisioning/TURN_SERVER_USER",
    "provisioning/TURN_SERVER_PASSWORD",
});

class ReAttach : public RestTest {
 protected:
  // Resolves a path of one or two steps: identification/password is the child password of that
  // section, webWidget the section itself. Without a slash, find returns npos and substr takes the
  // whole path.
  Element at(std::string_view path) const {
    const auto slash = path.find('/');
    const auto held = section(path.substr(0, slash));
    return slash == std::string_view::npos ? held : held.getChild(path.substr(slash + 1));
  }
};

// A re-attach that names another user, login name or domain is another user's, who must not act with ann's
// credentials: the merge keeps none of them, and the persisted sections say so.
TEST_F(ReAttach, UnderAnotherIdentityKeepsNoneOfTheFormerUsersCredentials) {
  // A change of username, provname or domain each counts as another user. Repeating ann's own name
  // and domain with a new password, or sending just a user agent, does not.
  const struct {
    const char* identification;
    bool another_user;
  } cases[] = {
      {R"({"username":"bob","password":"SECRET-bob"})", true},
      {R"({"provname":"bob@pbx.example","password":"SECRET-bob"})", true},
      {R"({"domain":"other.example","password":"SECRET-new"})", true},
      {R"({"username":"ann","domain":"pbx.example","password":"SECRET-new"})", false},
      {R"({"useragent":"UA/2"})", false},
  };
  for (const auto& [identification, another_user] : cases) {
    SCOPED_TRACE(identification);
    restartAttached();
    given(kAnnsAccount);
    // Clears what the set-up recorded, so the list read after the reAttach holds its own entries
    // alone.
    takePersisted();
    call("r", "reAttach", concat(R"({"identification":)", identification, "}"));

    for (const auto path : kAnnsOwn) {
      // A credential the request itself brings is the new user's, so bob's password must be there
      // while ann's accessToken is gone. For a path without a slash npos + 1 wraps to 0 and the
      // full name is looked up, which identification does not hold.
      const bool requested = elementOf(identification).hasChild(path.substr(path.find('/') + 1));
      EXPECT_EQ(static_cast<bool>(at(path)), !another_user || requested) << path;
    }
    // A provname is derived anew when the request brings none.
    EXPECT_EQ(section("identification").getChildText("provname") == "ann@pbx.example", !another_user);
    // The provisioning section outlives the change of user, MainNumber included, but is marked
    // preliminary.
    EXPECT_EQ(section("provisioning").getAttr("preliminary").has_value(), another_user);
    EXPECT_EQ(section("provisioning").getChildText("MainNumber"), "+4930555201");
    EXPECT_EQ(section("identification").getChildText("useragent"),
              elementOf(identification).hasChild("useragent") ? "UA/2" : "UA/1");

    // Looks at what is sent, not just at what is stored: ann's cookie token may appear in the
    // headers for ann alone.
    EXPECT_EQ(std::ranges::any_of(lastRequest().headers, [](const auto& line) { return contains(line, "SECRET-ck"); }),
              !another_user);
    const auto persisted = takePersisted();
    if (another_user) {
      EXPECT_THAT(persisted, testing::IsSupersetOf({"collabMeetings", "meetingSession", "webWidget", "provisioning"}));
    }
    EXPECT_THAT(persisted, Contains("identification"));
  }
}

}  // namespace
}  // namespace pal::test
