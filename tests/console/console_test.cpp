#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/brief_output.hpp"
#include "console/input.hpp"
#include "console/json_output.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

using testing::Each;

template <class Printer = console::JsonOutput, class... PrinterOptions>
Texts outputOf(const Texts& lines, const console::SessionOptions& options = {}, PrinterOptions... printer_options) {
  std::stringstream stream;
  console::SimulatedWorld world;
  Printer output(stream, world.clock(), printer_options...);
  console::Session session(world, output, options);
  for (const auto& line : lines) session.play(line);

  Texts printed;
  for (std::string line; std::getline(stream, line);) printed.push_back(line);
  return printed;
}

TEST(Console, PrintsCallsResultsAndSections) {
  EXPECT_THAT(
      outputOf({
          R"({"association":{"server":{"x":[1,true],"y":{"@id":"d1","#text":"t"}}}})",
          R"({"advance":40})",
          R"({"returns":{"vexlor.put_event":[-3]}})",
          R"({"call":"putVexlorEvent","id":"v","parameters":{"level":2}})",
          R"({"call":"fly","id":"v"})",
          R"({"show":"server"})",
      }),
      ElementsAre(
          R"({"at":40,"id":"v","engine":"vexlor","primitive":"put_event","argument":{"level":"2"},"returned":-3})",
          R"({"at":40,"id":"v","result":-3})", R"({"at":40,"id":"v","ended":true})",
          R"({"at":40,"id":"v","result":"ENOSYS: No such operation"})", R"({"at":40,"id":"v","ended":true})",
          R"({"section":"server","element":{"x":["1","true"],"y":{"@id":"d1","#text":"t"}}})"));
}

TEST(Console, ABadLineIsReportedAndChangesNothing) {
  for (const auto* line : {
           "{not json",
           "[1]",
           R"({"call":"detach"})",
           R"({"call":"detach","id":"live"})",
           R"({"call":"detach","id":"x","parameter":{}})",
           R"({"advance":-1})",
           R"({"association":{"server":{},"user":{"id":null}}})",
           R"({"returns":{"pjsip.fly":[1]}})",
           R"({"returns":{"pal.resolve":["192.0.2.1"]}})",
           R"({"returns":{"pjsip.register":[1],"pal.resolve":{"proxy":""}}})",
           R"({"active":{"pjsip":"yes"}})",
           R"({"from":"velmor_ostrel","name":"on_response","to":"gone","body":{}})",
           R"({"from":"velmor_ostrel","name":"on_whim","to":"live"})",
           R"({"cancel":"nobody"})",
       }) {
    const auto printed = outputOf({R"({"call":"detach","id":"live"})", "", line, R"({"show":"server"})"});
    ASSERT_EQ(printed.size(), 4U) << line;
    EXPECT_THAT(printed[2], testing::MatchesRegex(R"(\{"error":".+","line":3\})")) << line;
    EXPECT_EQ(printed[3], R"({"section":"server","element":null})");
  }
}

TEST(Console, HiddenCredentialsReadAsHidden) {
  const Texts lines = {
      R"({"association":{"identification":{"provname":"ann","password":{"@kind":"plain","#text":"SECRET"},
          "restCookies":{"X-Ostrel-AuthToken":{"token":"SECRET-cookie","expiresOnMillis":"9999999999999"}}},
          "server":{"restServerUrl":"https://pbx/rest/v1"}}})",
      R"({"call":"getAuthTokenForUser","id":"t"})",
      R"({"from":"velmor_ostrel","name":"on_response","to":"t","body":{"resultCode":"SUCCESS",
          "result":{"token":"SECRET-new","userId":"42","turn":{"userName":"ann","password":"SECRET-turn"}}}})",
      R"({"show":"identification"})",
  };
  const auto hidden = outputOf(lines, {}, console::Credentials::Hidden);
  ASSERT_EQ(hidden.size(), 6U);
  EXPECT_THAT(hidden[0], HasSubstr(R"("Authorization: [hidden]","X-Ostrel-AuthToken: [hidden]","Cookie: [hidden]"])"));
  EXPECT_EQ(hidden[3], R"({"at":0,"id":"t","result":0,"answer":)"
                       R"({"token":"[hidden]","userId":"42","turn":{"userName":"ann","password":"[hidden]"}}})");
  EXPECT_THAT(hidden[5], HasSubstr(R"("password":{"@kind":"[hidden]","#text":"[hidden]"},"restCookies":)"
                                   R"({"X-Ostrel-AuthToken":{"token":"[hidden]","expiresOnMillis":"[hidden]")"));
  EXPECT_THAT(hidden, Each(Not(HasSubstr("SECRET"))));

  EXPECT_THAT(outputOf(lines), Contains(HasSubstr("Cookie: X-Ostrel-AuthToken=SECRET-cookie")));
}

// A cancel that changes nothing says why: after the end, or a second time. One of an id that no call had is a
// mistake of the line.
TEST(Console, ACancelThatChangesNothingIsTold) {
  const Texts lines = {
      R"({"association":{"identification":{"provname":"ann","password":"p"},"server":{"restServerUrl":"https://pbx/r"}}})",
      R"({"call":"queryMeetings","id":"q"})",
      R"({"cancel":"q"})",
      R"({"cancel":"q"})",
      R"({"from":"velmor_ostrel","name":"on_response","to":"q","body":{"resultCode":"SUCCESS","result":[]}})",
      R"({"cancel":"q"})",
      R"({"cancel":"r"})",
  };
  const auto printed = outputOf(lines);
  EXPECT_THAT(printed, Contains(R"({"at":0,"id":"q","notice":"it was cancelled before"})"));
  EXPECT_THAT(printed, Contains(R"({"at":0,"id":"q","notice":"the cancel came after the end"})"));
  EXPECT_EQ(printed.back(), R"({"error":"no transaction has the id \"r\"","line":7})");
  EXPECT_THAT(outputOf<console::BriefOutput>(lines), Contains(HasSubstr("notice  it was cancelled before")));
}

// Wherever the console prints a member, an attribute, a body, a query or a section, in JSON and in the timeline.
TEST(Console, ACredentialIsHiddenWhereverItIsPrinted) {
  const std::string ann = R"({"association":{"identification":{"provname":"ann","password":"SECRET"},
      "server":{"restServerUrl":"https://pbx/rest/v1"}}})";
  struct Case {
    std::string_view what;
    Texts lines;
    Texts shown;
  };
  const Case cases[] = {
      {"the TURN password of the SIP account",
       {R"({"association":{"server":{"sipProxy":"proxy","restServerUrl":"https://pbx/rest/v1"},
            "identification":{"username":"ann","password":"SECRET"},"domain":{"domainName":"pbx"},
            "provisioning":{"SIPURI":"ann@pbx"}}})",
        R"({"active":{"pjsip":true}})", R"({"call":"getAuthTokenForUser","id":"t"})",
        R"({"from":"velmor_ostrel","name":"on_response","to":"t","body":{"resultCode":"SUCCESS",
            "result":{"token":"SECRET-new","turn":{"userName":"ann","password":"SECRET-turn"}}}})"},
       {R"("argument":{"id":"sip:ann@pbx","turnuser":"ann","turnpwd":"[hidden]"})"}},
      {"the passphrases of a meeting to schedule",
       {ann,
        R"({"call":"scheduleMeeting","id":"s","parameters":{"name":"Planning","adminPassphrase":"SECRET-a",
            "userPassphrase":"SECRET-u"}})"},
       {R"("name":"Planning",)", R"("adminPassphrase":"[hidden]","userPassphrase":"[hidden]")"}},
      {"the passphrases and PINs of the meetings found",
       {ann, R"({"call":"queryMeetings","id":"q"})",
        R"({"from":"velmor_ostrel","name":"on_response","to":"q","body":{"resultCode":"SUCCESS","result":[{"id":7,
            "adminPassphrase":"SECRET-a","userPassphrase":"SECRET-u","adminPin":"SECRET-1","userPin":"SECRET-2",
            "ownToken":"SECRET-t","pinned":"yes"}]}})"},
       {R"("adminPassphrase":"[hidden]","userPassphrase":"[hidden]","adminPin":"[hidden]","userPin":"[hidden]")",
        R"("ownToken":"[hidden]","pinned":"yes")"}},
      {"a query that carries a token and a passphrase",
       {R"({"call":"attach","id":"a","parameters":{"identification":{"meetingToken":"SECRET-t","passphrase":"SECRET-p"},
            "server":{"restServer":"pbx","restServerUrl":"https://pbx/SIPManagement"}}})"},
       {R"("path":"collaboration/auth?token=[hidden]&passphrase=[hidden]")"}},
      {"a query that carries a meeting token under another name",
       {R"({"association":{"identification":{"meetingToken":"SECRET-t","password":"SECRET"},
            "server":{"restServerUrl":"https://pbx/r"}}})",
        R"({"call":"queryBranding","id":"b"})"},
       {R"("path":"branding/client?searchString=[hidden]&clientType=)"}},
      {"provisioning, an attribute, and the members of a credential at any depth",
       {R"({"association":{"provisioning":{"XMPP_PWD":"SECRET","XMPP_USER":"ann","PWD_desk":"SECRET-desk"},
            "server":{"device":{"@PWD":"SECRET","@id":"d1"},"sipCredentials":{"username":"SECRET-u",
            "turn":[{"host":"SECRET-1"},{"host":"SECRET-2","@port":"SECRET-3"}]},"tokenId":"t7","empty":{"pin":""}}}})",
        R"({"show":"provisioning"})", R"({"show":"server"})"},
       {R"({"XMPP_PWD":"[hidden]","XMPP_USER":"ann","PWD_desk":"[hidden]"})",
        R"({"device":{"@PWD":"[hidden]","@id":"d1"},"sipCredentials":{"username":"[hidden]",)"
        R"("turn":[{"host":"[hidden]"},{"@port":"[hidden]","host":"[hidden]"}]},"tokenId":"t7","empty":{"pin":""}})"}},
  };
  for (const auto& [what, lines, shown] : cases) {
    const auto printed = outputOf(lines, {}, console::Credentials::Hidden);
    for (const auto& part : shown) EXPECT_THAT(printed, Contains(HasSubstr(part))) << what;
    EXPECT_THAT(printed, Each(Not(HasSubstr("SECRET")))) << what;
    EXPECT_THAT(outputOf<console::BriefOutput>(lines, {}, console::Credentials::Hidden), Each(Not(HasSubstr("SECRET"))))
        << what;
    EXPECT_THAT(outputOf(lines), Contains(HasSubstr("SECRET"))) << what;
  }
}

// A name is a credential by its ending, or by a part's between underscores or hyphens, in any case.
TEST(Console, CredentialsAreKnownByTheirNames) {
  for (const auto* name : {"Authorization",
                           "proxy-authorization",
                           "Cookie",
                           "Set-Cookie",
                           "restCookies",
                           "X-Ostrel-AuthToken",
                           "token",
                           "tokens",
                           "accessToken",
                           "imToken",
                           "IM_TOKEN",
                           "pushToken",
                           "password",
                           "authpassword",
                           "TURN_SERVER_PASSWORD",
                           "TURN_SERVER_PASSWORD_2",
                           "@password",
                           "passphrase",
                           "adminPassphrase",
                           "clientSecret",
                           "PWD",
                           "@PWD",
                           "PWD_desk",
                           "XMPP_PWD",
                           "turnpwd",
                           "pin",
                           "adminPin",
                           "userPin",
                           "sipCredentials",
                           "xmppCredentials",
                           "X-CollabAuth",
                           "X-CollabSession",
                           "sessionKey",
                           "session",
                           "jSessionId"}) {
    EXPECT_TRUE(console::isCredentialName(name)) << name;
  }
  for (const auto* name : {"Content-Type",
                           "X-Ostrel-Application",
                           "X-Ostrel-CLI-REQUEST",
                           "accessTokenExpires",
                           "tokenExpires",
                           "tokenId",
                           "cookieEnabled",
                           "username",
                           "userName",
                           "userId",
                           "PWDX",
                           "passwordPolicy",
                           "pinned",
                           "pinParticipant",
                           "useSipInfoRequest",
                           "PING",
                           "mapping",
                           "shipping",
                           "spinner",
                           "meetingSession",
                           "sessions"}) {
    EXPECT_FALSE(console::isCredentialName(name)) << name;
  }
}

TEST(Console, AScriptedHostResolvesTheNamesItIsGiven) {
  const std::string attach = R"({"call":"attach","id":"a","parameters":{"identification":{"username":"ann"},
      "provisioning":{"SIPS_HOST":"proxy","CSTA_GATEWAY_HOST":"gateway","NORMALIZE_NATIONAL":"0"}}})";
  const auto proxy = R"({"returns":{"pal.resolve":{"proxy":"192.0.2.1"}}})";
  const auto gateway = R"({"returns":{"pal.resolve":{"gateway":"192.0.2.2"}}})";
  struct Case {
    Texts lines;
    scripted::Names without;
    std::string_view server;
  };
  for (const auto& [lines, without, server] : {
           Case{{proxy, attach}, {"dns_resolver"}, R"({"cstaServer":"gateway","sipProxy":"192.0.2.1")"},
           Case{{proxy, gateway, attach}, {"dns_resolver"}, R"({"cstaServer":"192.0.2.2","sipProxy":"proxy")"},
           Case{{proxy, attach}, {"dns_resolver", "pal.resolve"}, R"({"cstaServer":"gateway","sipProxy":"proxy")"},
       }) {
    auto played = lines;
    played.emplace_back(R"({"show":"server"})");
    EXPECT_THAT(outputOf(played, {.without = without}).back(), HasSubstr(server)) << server;
  }
}

TEST(Console, ALineTooLongIsRefusedUnreadAndTheNextIsPlayed) {
  const auto file = std::filesystem::temp_directory_path() / concat("pal-console-", ::getpid(), ".jsonl");
  std::ofstream(file) << std::string(console::kLongestLine + 1, ' ') << "\n{\"show\":\"server\"}";
  console::SimulatedWorld world;
  console::Input input(file.string(), world);
  std::stringstream stream;
  console::JsonOutput output(stream, world.clock());
  console::Session session(world, output, {});

  const auto first = input.nextLine();
  ASSERT_TRUE(first && first->too_long);
  EXPECT_FALSE(session.refuseTooLong());
  const auto second = input.nextLine();
  ASSERT_TRUE(second && !second->too_long);
  EXPECT_TRUE(session.play(second->text));
  EXPECT_FALSE(input.nextLine());
  std::filesystem::remove(file);
  EXPECT_EQ(stream.str(),
            "{\"error\":\"a line is longer than 128 MiB\",\"line\":1}\n{\"section\":\"server\",\"element\":null}\n");
}

TEST(Console, TheTimelineHasHeadingsAndNoCredentials) {
  EXPECT_THAT(outputOf<console::BriefOutput>(
                  {"# Hello", R"({"call":"fly","id":"a","parameters":{"password":"SECRET","userInput":"201"}})"}),
              ElementsAre("# Hello", "    0.000  a     client >  fly                        userInput=201",
                          "    0.000  a     client <  result ENOSYS: No such operation"));
  EXPECT_THAT(outputOf<console::BriefOutput>(
                  {R"({"association":{"identification":{"password":"SECRET"}}})", R"({"show":"identification"})"}, {},
                  console::Credentials::Hidden),
              ElementsAre(HasSubstr(R"({"password":"[hidden]"})")));
}

}  // namespace
}  // namespace pal::test
