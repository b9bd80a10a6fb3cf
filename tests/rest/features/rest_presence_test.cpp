/*
 * Plays both client and server for the presence methods of the REST stack: a test issues a call,
 * feeds the server's replies in order and checks the request lines, bodies, progress reports and
 * final result. Most presence calls fetch the rich presence definitions first and then send the
 * real request, so the first reply goes to the definitions and the next one to the presence
 * itself. Definitions that arrive are kept in a shared section, where later lookups turn
 * activities into labels and labels into activities. The tests depend on that order, because a
 * reply without an ID goes to the request that is open at that point.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using RestPresenceTest = RestTest;

constexpr std::string_view kDefinitions =
    R"([{"activity":"LUNCH","label":"At lunch","refActivity":"AWAY"},{"label":"nameless"},{"activity":"BUSY"}])";

// An entry without an activity has no name to be stored under and is dropped, so "nameless"
// vanishes while BUSY stays without a label. The refused second call passes DENIED to the client
// but must not wipe the section that the first one filled.
TEST_F(RestPresenceTest, DefinitionsAreStoredAndSurviveARefusal) {
  call("q", "queryRichPresenceDefinitions");
  succeed(kDefinitions);
  EXPECT_THAT(answerOf("q"), Is(R"({"richPresencestate":{"activityList":{"activity":[
      {"name":"LUNCH","label":"At lunch","refActivity":"AWAY"},{"name":"BUSY"}]}}})"));
  EXPECT_THAT(takePersisted(), ElementsAre("richPresenceDefs"));

  call("q", "queryRichPresenceDefinitions");
  respond(R"({"resultCode":"DENIED","result":[]})");
  EXPECT_EQ(resultOf("q"), "DENIED");
  EXPECT_THAT(childNames(section("richPresenceDefs")), ElementsAre("LUNCH", "BUSY"));
}

TEST_F(RestPresenceTest, TheGroupIsReportedUserByUser) {
  call("q", "queryGroupPresence", R"({"deskOp":"TRUE","cfxInfo":"1"})");
  succeed(kDefinitions);
  // The first entry has no userId and yields no report, hence two reports for three entries. For
  // user 5, blocked outranks registered, so the basic presence is BLOCKED.
  // CALL_FORWARD_UNCONDITIONAL comes twice: the later entry switches it to enabled, and the
  // destination 202 of the earlier one survives.
  succeed(R"([{"activity":"BUSY"},
      {"userId":5,"blocked":true,"registered":true,"talking":false,"activity":"LUNCH","modifiedOn":1700000000000,
       "validUntil":"","cfuTarget":"vm","featureData":{"awayTarget":"im","busyTarget":"inactive"},
       "callForwardForPresence":[{"featName":"CALL_FORWARD_UNCONDITIONAL","enabled":false,"destination":"202"},
           {"featName":"CALL_FORWARD_BUSY","enabled":true},{"featName":"CALL_FORWARD_BUSINESS_NUMBER","enabled":false},
           {"featName":"CALL_FORWARD_UNCONDITIONAL","enabled":true}]},
      {"userId":6,"talking":false,"activity":"OTHER"}])");
  EXPECT_THAT(takeRequests(), ElementsAre("GET richPresenceDef/list", "GET presence/group?deskOp=true&cfxInfo=true"));
  EXPECT_EQ(resultOf("q"), "0");

  const auto reports = reportsOf("q");
  ASSERT_THAT(takeProgress("q"), ElementsAre("Presence", "Presence"));
  EXPECT_THAT(reports[0].information, Is(R"({"userId":"5","basicPresence":"BLOCKED","cfuEnabled":"true",
      "cfuDestination":"202","cfbnEnabled":"false","callStatePresence":"ONLINE","richPresence":{"userId":"5",
      "blocked":"true","registered":"true","talking":"false","activity":"LUNCH","modifiedOn":"2023-11-14T22:13:20.000Z",
      "validUntil":"","cfuTarget":"voicemail","modifiedOnMillis":"1700000000000","activityLabel":"At lunch",
      "activityIcon":"AWAY","cfuTargets":{"awayTarget":"announcement","busyTarget":"inactive"}}})"));
  // OTHER is not among the definitions, so its own text serves as label and icon. Without a
  // registered or blocked flag there is no basicPresence at all.
  EXPECT_THAT(reports[1].information, Is(R"({"userId":"6","callStatePresence":"IDLE","richPresence":{"userId":"6",
      "talking":"false","activity":"OTHER","activityLabel":"OTHER","activityIcon":"OTHER"}})"));
}

TEST_F(RestPresenceTest, OnlyTheGroupQueryOutlivesAnHttpErrorOfTheDefinitions) {
  // This useragent makes deskOp default to true; the other tests, which do not set it, see
  // deskOp=false. After the failed definitions the group is asked for with rich=false.
  section("identification").appendText("useragent", "Operator console");
  call("q", "queryGroupPresence");
  httpError("404 Not Found");
  EXPECT_EQ(lastRequest().line, "GET presence/group?deskOp=true&rich=false");
  httpError("503 Busy");
  EXPECT_EQ(resultOf("q"), "503 Busy");

  call("q", "queryUserPresence");
  httpError("404 Not Found");
  EXPECT_EQ(resultOf("q"), "404 Not Found");
}

TEST_F(RestPresenceTest, RefusedDefinitionsAreNotAskedForAgain) {
  // A refusal in the reply body, unlike an HTTP error, lets all four methods go on to their real
  // request, and without rich=false. The comma inside the ID "a,b" is sent as %2C, so that it
  // cannot be read as a separator between two IDs.
  for (const auto& [method, parameters, request] : std::to_array<std::array<std::string_view, 3>>({
           {"queryGroupPresence", "{}", "GET presence/group?deskOp=false"},
           {"queryUsersPresence", R"({"users":{"id":["1","a,b"]}})", "GET presence/user?id=1,a%2Cb"},
           {"queryUserPresence", "{}", "GET user/42/presence"},
           {"setUserPresence", R"({"activityLabel":"At lunch"})", "PUT user/42/presence"},
       })) {
    call("q", method, parameters);
    respond(R"({"resultCode":"DENIED"})");
    httpError("503 Busy");
    EXPECT_THAT(takeRequests(), ElementsAre("GET richPresenceDef/list", request));
    EXPECT_EQ(resultOf("q"), "503 Busy");
  }
  // With no definitions to look the label up in, its text is sent as the activity.
  EXPECT_THAT(lastRequest().body, IsJson(R"({"activity":"At lunch"})"));
}

TEST_F(RestPresenceTest, TheRichFlagSparesTheDefinitions) {
  call("a", "queryGroupPresence", R"({"richPresenceActive":"0"})");
  call("b", "queryUsersPresence", R"({"users":"","richPresenceActive":"0"})");
  call("c", "queryUserPresence", R"({"richPresenceActive":"FALSE"})");
  // The users parameter is checked before anything goes out: "d" lacks it and adds no request,
  // while the empty one of "b" is accepted and gives "id=".
  call("d", "queryUsersPresence", R"({"richPresenceActive":"true"})");
  EXPECT_THAT(takeRequests(), ElementsAre("GET presence/group?deskOp=false&rich=false",
                                          "GET presence/user?id=", "GET user/42/presence?rich=false"));
  EXPECT_EQ(resultOf("d"), "MANDATORY_FIELD_MISSING");

  // Several calls are open here, so the reply names the one it is for.
  succeed(R"({"userId":42,"registered":false,"talking":true})", "c");
  EXPECT_THAT(answerOf("c"), Is(R"({"basicPresence":"OFFLINE","callStatePresence":"BUSY",
      "richPresence":{"userId":"42","registered":"false","talking":"true"}})"));
  call("c", "queryUserPresence", R"({"richPresenceActive":"true"})");
  respond("{}");
  EXPECT_EQ(resultOf("c"), "EMPTYResponse");
}

TEST_F(RestPresenceTest, SettingTheOwnPresence) {
  call("s", "setUserPresence",
       R"({"activityLabel":"At lunch","cfuTarget":"announcement","note":"12","validUntil":"2023-11-14T22:13:20Z"})");
  succeed(kDefinitions);
  // The label is turned back into its activity, the date into milliseconds and "announcement" into
  // the server's word "im", the reverse of the mapping in the group report. The note stays a
  // string although it looks like a number.
  EXPECT_THAT(lastRequest().body,
              IsJson(R"({"validUntil":1700000000000,"note":"12","cfuTarget":"im","activity":"LUNCH"})"));
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("s"), "DENIED");

  // Text that is neither a date nor a number travels as one escaped JSON string, so its quotes
  // cannot add a member "x" to the body. The activity is given directly, and the PUT follows
  // without a round for the definitions.
  call("s", "setUserPresence", R"({"activity":"BUSY","validUntil":"1,\"x\":2"})");
  EXPECT_THAT(lastRequest().body, IsJson(R"({"validUntil":"1,\"x\":2","activity":"BUSY"})"));

  call("t", "setUserPresence", R"({"note":"x"})");
  EXPECT_EQ(resultOf("t"), "MANDATORY_FIELD_MISSING");
  section("user").removeChild("id");
  call("t", "setUserPresence", R"({"activity":"BUSY"})");
  EXPECT_EQ(resultOf("t"), "MANDATORY_FIELD_EMPTY");
}

}  // namespace
}  // namespace pal::test
