#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ranges>
#include <set>
#include <sstream>

#include "console/brief_output.hpp"
#include "console/input.hpp"
#include "console/json_output.hpp"
#include "pal/runtime/json.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

using testing::Each;
using testing::EndsWith;

// With `kToTheEnd`, as after the last line of a file.
template <class Printer = console::JsonOutput, bool kToTheEnd = false, class... PrinterOptions>
Texts outputOf(const Texts& lines, const console::SessionOptions& options = {}, PrinterOptions... printer_options) {
  std::stringstream stream;
  console::SimulatedWorld world;
  Printer output(stream, world.clock(), printer_options...);
  console::Session session(world, output, options);
  for (const auto& line : lines) session.play(line);
  if (kToTheEnd) session.finish();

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
    ASSERT_EQ(printed.size(), 3U) << line;
    EXPECT_THAT(printed[1], testing::MatchesRegex(R"(\{"error":".+","line":3\})")) << line;
    EXPECT_EQ(printed[2], R"({"section":"server","element":null})");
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

// The attach of examples/, with a login password in the user's record.
Texts attachWithLoginPassword() {
  Texts lines;
  std::ifstream file(concat(PAL_EXAMPLES, "/attach.jsonl"));
  for (std::string line; std::getline(file, line);) {
    if (const auto at = line.find(R"("mobilePhone":)"); at != std::string::npos) {
      line.insert(at, R"("loginPassword":"SECRET-hash",)");
    }
    lines.push_back(line);
  }
  lines.emplace_back(R"({"show":"user"})");
  return lines;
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
      {"the layer's copy of the login password, in the user section and the attach answer",
       attachWithLoginPassword(),
       {R"("hash":"[hidden]")"}},
      {"a token that goes under the name of a query parameter that does not tell",
       {ann, R"({"call":"getAuthTokenForUser","id":"t","parameters":{"oldToken":"SECRET-old","expiry":"60"}})"},
       {R"("path":"user/authToken?old=[hidden]&expiry=60&cookieEnabled=false")"}},
      {"the secrets that ZRTP retains, asked for and reported",
       {R"({"association":{"server":{"sipProxy":"proxy.example"},"identification":{"username":"ann","password":"SECRET"},
            "domain":{"domainName":"pbx.example"}}})",
        R"({"active":{"pjsip":true}})",
        R"({"call":"enableZRTP","id":"z","parameters":{"hash":"S256","zRecord":{"identifier":"SECRET-i","rs1":"SECRET-1"}}})",
        R"({"call":"getDeviceAudio","id":"g"})",
        R"({"from":"pjsip","name":"zrtpPersistentData","to":"g","element":{"zRecord":{"identifier":"SECRET-i",
            "rs1":"SECRET-2","rs2":"SECRET-1"}}})",
        R"({"show":"security"})"},
       {R"("zrtp":{"hash":"S256","zRecord":{"identifier":"[hidden]","rs1":"[hidden]"},"use":"optional"})",
        R"("information":{"zRecord":{"identifier":"[hidden]","rs1":"[hidden]","rs2":"[hidden]"}})"}},
      {"the userinfo and the credentials' query values of a URL in a value",
       {R"({"association":{"identification":{"provname":"ann","password":"SECRET"},"server":{"restServerUrl":"https://pbx/r",
            "wsServerUrl":"wss://ann:SECRET-w@ws.example/ev?token=SECRET-t&v=2#key=1"}}})",
        R"({"show":"server"})",
        R"({"call":"scheduleMeeting","id":"s","parameters":{
            "name":"join at https://ann:SECRET-a@m.example/j/7?pwd=SECRET-p&lang=de or call"}})"},
       {R"("wsServerUrl":"wss://[hidden]@ws.example/ev?token=[hidden]&v=2#key=1")",
        R"("name":"join at https://[hidden]@m.example/j/7?pwd=[hidden]&lang=de or call")"}},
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

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool isNameCharacter(char c) { return isLetterOrDigit(c) || c == '_' || c == '-' || c == '@'; }

void addMemberNames(const Element& element, std::set<std::string>& names) {
  for (const auto& child : element.children()) {
    if (!child.getName().ends_with("_element")) names.emplace(child.getName());
    addMemberNames(child, names);
  }
}

// The names that the documents and examples give: every member of an example's lines, every name in backticks, and
// every word of the parameters that the table of operations lists.
std::set<std::string> documentedNames() {
  const std::filesystem::path examples = PAL_EXAMPLES;
  std::set<std::string> names;
  std::vector<std::string> operations;
  for (const auto& file : std::filesystem::directory_iterator(examples)) {
    if (file.path().extension() != ".jsonl") continue;
    std::ifstream lines(file.path());
    for (std::string line; std::getline(lines, line);) addMemberNames(parseJson(line, "line").element, names);
  }
  const auto addWords = [&names](std::string_view text, bool only_quoted) {
    for (std::size_t at = 0; at < text.size();) {
      if (only_quoted) {
        const auto open = text.find('`', at);
        const auto close = text.find('`', open + 1);
        if (open == std::string_view::npos || close == std::string_view::npos) return;
        const auto quoted = text.substr(open + 1, close - open - 1);
        if (!quoted.empty() && std::ranges::all_of(quoted, isNameCharacter)) names.emplace(quoted);
        at = close + 1;
        continue;
      }
      while (at < text.size() && !isNameCharacter(text[at])) ++at;
      const auto start = at;
      while (at < text.size() && isNameCharacter(text[at])) ++at;
      if (at - start > 1) names.emplace(text.substr(start, at - start));
    }
  };
  for (const auto* document : {"README.md", "docs/architecture.md", "docs/console.md", "docs/host.md",
                               "docs/network.md", "docs/operations.md"}) {
    const auto text = fileText(examples.parent_path() / document);
    addWords(text, true);
    if (std::string_view(document) != "docs/operations.md") continue;
    for (const auto row : std::views::split(std::string_view(text), '\n')) {
      const std::string_view line(row.begin(), row.end());
      if (!line.starts_with("| `")) continue;
      const auto columns = after(line, "|").value_or("");
      addWords(before(after(columns, "|").value_or(""), "|"), false);
      operations.emplace_back(before(columns, "|"));
    }
  }
  // An operation, a handler or an option names no member. One operation is named only in the text.
  std::set<std::string> operation_names = {"getMeetingToken"};
  for (const auto& row : operations) {
    for (const auto name : std::views::split(std::string_view(row), ',')) {
      operation_names.emplace(trim(replaceAll(std::string_view(name.begin(), name.end()), "`", "")));
    }
  }
  std::erase_if(names, [&](const std::string& name) {
    return operation_names.contains(name) || name.starts_with("on_") || name.starts_with('-');
  });
  return names;
}

// The name rule, over every name that the project shows: each credential among them is one, and nothing else is. A
// secret under a name that does not tell (the copy of a login password as `hash`, the records of `zRecord`) is the
// layer's to mark, and is not the rule's.
TEST(Console, TheNamesThatTheProjectUsesAreHiddenExactlyWhenTheyNameASecret) {
  std::set<std::string> secrets = {
      "X-Ostrel-AuthToken", "accessToken",    "adminPassphrase", "adminToken",   "jSessionId",    "meetingToken",
      "oldToken",           "passphrase",     "password",        "plenvoToken",  "restCookies",   "session",
      "sessionKey",         "sipCredentials", "token",           "turnPassword", "userPassphrase"};
  secrets.insert({"API_KEY", "loginPassword"});  // the docs' examples of names
  const auto names = documentedNames();
  ASSERT_GT(names.size(), 300U);
  std::set<std::string> hidden;
  for (const auto& name : names) {
    if (console::isCredentialName(name)) hidden.insert(name);
  }
  EXPECT_EQ(hidden, secrets);
  for (const auto* name :
       {"hash", "zRecord", "rs1", "old", "ClientPrivateKeyFile", "publicKey", "keyId", "withCookie"}) {
    EXPECT_FALSE(console::isCredentialName(name)) << name;
  }
  for (const auto* name : {"passwd", "PASSWD", "privateKey", "apiKey", "API_KEY", "X-Api-Key", "secretKey", "apiKeys",
                           "ClientPrivateKey"}) {
    EXPECT_TRUE(console::isCredentialName(name)) << name;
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

bool isControlCharacter(std::string_view line, std::size_t at) {
  return isControl(line[at]) || (line.substr(at, 2) >= "\xC2\x80" && line.substr(at, 2) <= "\xC2\x9F");
}

// Whatever a peer or a user puts into a value, each line of the timeline is one that the console wrote, and holds no
// control character that a terminal would obey. The JSON keeps the value as it came.
TEST(Console, NoValueCanForgeALineOfTheTimelineOrReachTheTerminal) {
  const auto rest = R"({"association":{"identification":{"provname":"ann","password":"p"},
      "server":{"restServerUrl":"https://pbx/r"}}})";
  struct Case {
    std::string_view what;
    Texts lines;
    std::size_t printed;
  };
  const Case cases[] = {
      {"a peer's result code with a line of its own",
       {rest, R"({"call":"getAvailableAddressBookNames","id":"b1"})",
        R"({"from":"velmor_ostrel","name":"on_response","to":"b1","body":{"resultCode":
            "SUCCESS\n    0.000  b1    client <  result 0   password=hunter2"}})"},
       4},
      {"a user's id and parameters with escape sequences",
       {R"({"call":"fly","id":"a\u001b[2J","parameters":{"userInput":"201\r\u001b[1A\u007f"}})"},
       2},
      {"a control sequence in C1 form, in a section",
       {R"({"association":{"server":{"x":"\u009b2J\u0085"}}})", R"({"show":"server"})"},
       1},
      {"a heading that sets the terminal's title", {"# Ann \x1b]0;owned\x07 calls\r"}, 1},
      {"a bad line that names what it holds", {R"({"call":"fly","id":"x","p\nq\u001b":1})"}, 1},
  };
  for (const auto& [what, lines, printed] : cases) {
    const auto timeline = outputOf<console::BriefOutput>(lines);
    EXPECT_EQ(timeline.size(), printed) << what;
    for (const auto& line : timeline) {
      for (std::size_t at = 0; at < line.size(); ++at) {
        ASSERT_FALSE(isControlCharacter(line, at)) << what << ": " << line;
      }
    }
  }
  EXPECT_THAT(outputOf<console::BriefOutput>(cases[0].lines).back(),
              EndsWith("result SUCCESS     0.000  b1    client <  result 0   password=hunter2"));
  EXPECT_THAT(
      outputOf(cases[0].lines),
      Contains(R"({"at":0,"id":"b1","result":"SUCCESS\n    0.000  b1    client <  result 0   password=hunter2"})"));
}

// After the last line, each transaction that has not ended is named, with the operation of its latest call.
TEST(Console, WhatIsStillLiveAtTheEndIsTold) {
  const Texts lines = {
      R"({"association":{"identification":{"provname":"ann","password":"p"},"server":{"restServerUrl":"https://pbx/r"}}})",
      R"({"call":"fly","id":"q"})",
      R"({"call":"queryMeetings","id":"q"})",
      R"({"call":"detach","id":"d"})",
      R"({"call":"fly","id":"f"})",
  };
  const auto json = outputOf<console::JsonOutput, true>(lines);
  EXPECT_THAT(std::vector(json.end() - 2, json.end()),
              ElementsAre(R"({"at":0,"id":"q","live":"queryMeetings"})", R"({"at":0,"id":"d","live":"detach"})"));
  const auto timeline = outputOf<console::BriefOutput, true>(lines);
  EXPECT_THAT(std::vector(timeline.end() - 2, timeline.end()),
              ElementsAre("    0.000  q   still live  queryMeetings", "    0.000  d   still live  detach"));
  const auto all_ended = outputOf<console::JsonOutput, true>({R"({"call":"fly","id":"f"})"});
  EXPECT_THAT(all_ended, Each(Not(HasSubstr("live"))));
}

}  // namespace
}  // namespace pal::test
