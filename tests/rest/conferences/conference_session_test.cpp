#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using ConferenceSessionTest = RestTest;

constexpr auto kSession = R"({"meetingDataId":7,"session":"SECRET-key","sipCredentials":{"destination":"4930555000"}})";
constexpr auto kKeyHeader = "X-CollabSession: SECRET-key";

TEST_F(ConferenceSessionTest, TheFirstUsableParameterDecidesTheQuery) {
  given(R"({"user":{"features":{"feature":[{"ucCollaborationData":{"myRoomId":"none"}},
                                           {"ucCollaborationData":{"myRoomId":"42"}}]}}})");
  const std::pair<const char*, const char*> cases[] = {
      {R"({"sessionKey":"SECRET k","meetingToken":"SECRET"})", "GET collaboration/auth?session=SECRET%20k"},
      {R"({"meetingToken":"SECRET","meetingId":"7","passphrase":"SECRET&"})",
       "GET collaboration/auth?token=SECRET&passphrase=SECRET%26"},
      {R"({"myRoom":"","meetingToken":"SECRET"})", "GET meeting/42"},
      {R"({"myRoom":"false","meetingToken":"SECRET"})", "GET collaboration/auth?token=SECRET"},
      {R"({"adhoc":"true","meetingId":"7","plenvoToken":"SECRET"})", "GET meeting/7"},
      {R"({"plenvoToken":"SECRET","meetingUniqueName":"weekly"})", "GET collaboration/auth?token=SECRET"},
      {R"({"meetingUniqueName":"weekly","password":"SECRET"})",
       "GET collaboration/auth?uniqueName=weekly&passphrase=SECRET"},
  };
  for (const auto& [parameters, line] : cases) {
    call("q", "queryConferenceSession", parameters);
    EXPECT_THAT(takeRequests(), ElementsAre(line));
    httpError("404 Not Found");
    EXPECT_EQ(resultOf("q"), "404 Not Found");
  }
  EXPECT_THAT(log(), HasSubstr("no adhoc meeting found"));
  call("q", "queryConferenceSession");
  EXPECT_EQ(resultOf("q"), kMandatoryParameterMissing);
}

TEST_F(ConferenceSessionTest, AMeetingIdLeadsToTheTokenAndItsPassphrase) {
  const struct {
    const char* parameters;
    const char* tokens;
    const char* query;
  } cases[] = {
      {"", R"("adminToken":"SECRETa","userToken":"SECRETu")", "token=SECRETa&passphrase=SECRET-admin"},
      {"", R"("userToken":"SECRETu")", "token=SECRETu&passphrase=SECRET-user"},
      {"", R"("ownToken":"SECRETo","userToken":"SECRETu")", "token=SECRETo"},
      {R"(,"passphrase":"SECRET-typed")", R"("userToken":"SECRETu")", "token=SECRETu&passphrase=SECRET-typed"},
  };
  for (const auto& [parameters, tokens, query] : cases) {
    call("q", "queryConferenceSession", concat(R"({"meetingId":"7")", parameters, '}'));
    succeed(concat(R"({"id":7,"adminPassphrase":"SECRET-admin","userPassphrase":"SECRET-user",)", tokens, '}'));
    EXPECT_EQ(lastRequest().line, concat("GET collaboration/auth?", query));
    succeed(kSession);
    EXPECT_THAT(answerOf("q"), Has(R"({"meetingId":7,"sessionKey":"SECRET-key"})"));
  }

  for (const auto& [body, code] :
       {std::pair("{}", "ENOENT: No such meeting"), std::pair(R"({"result":null})", "ENOENT: No such meeting"),
        std::pair(R"({"result":{"id":7,"ownToken":null}})", "ENOENT: No meeting token")}) {
    call("q", "queryConferenceSession", R"({"meetingId":"7"})");
    respond(body);
    EXPECT_EQ(resultOf("q"), code);
  }
}

TEST_F(ConferenceSessionTest, AGuestsSessionGetsItsDestination) {
  call("q", "queryConferenceSession", R"({"plenvoToken":"SECRET-token"})");
  succeed(kSession);
  constexpr auto kTriple = R"({"destinationUri":"sip:+4930555000@pbx.example","destinationNumber":"+4930555000"})";
  EXPECT_THAT(answerOf("q"), Has(kTriple));
  EXPECT_THAT(section("collabMeetings").getChild("m7"), Has(kTriple));

  call("q", "queryConference", R"({"meetingUniqueName":"weekly"})");
  succeed(R"({"meetingDataId":8,"session":"SECRET-key","sipCredentials":{"destination":null}})");
  EXPECT_EQ(resultOf("q"), "ENOENT: No dialinUri for meeting");
}

TEST_F(ConferenceSessionTest, EveryOperationGoesOnToItsOwnRequestByEveryRoad) {
  const std::pair<const char*, const char*> operations[] = {
      {"queryConference", "GET collaboration/meeting"},
      {"queryConferenceParticipants", "GET collaboration/participantList"},
      {"migrateToConferenceCall", "PUT collaboration/migrateCall?callId=c1&userId=5"},
      {"inviteToConferenceCall", "PUT collaboration/startCall?userId=5"},
  };
  for (const auto& [method, line] : operations) {
    for (const auto* road : {"meetingToken", "plenvoToken", "meetingUniqueName"}) {
      restartAttached();
      call("asked", method, concat(R"({"callID":"c1","userId":"5",")", road, R"(":"SECRET-token"})"));
      succeed(kSession);
      EXPECT_EQ(resultOf("asked"), "pending");
      call("stored", method, R"({"callID":"c1","userId":"5","meetingId":"7"})");
      EXPECT_THAT(takeRequests(), ElementsAre(HasSubstr("collaboration/auth"), line, line)) << road;
      EXPECT_THAT(lastRequest().headers, Contains(kKeyHeader));
      EXPECT_THAT(lastRequest().headers, Not(Contains(HasSubstr("Authorization"))));
    }
  }
}

TEST_F(ConferenceSessionTest, AnOperationCancelledWhileItsSessionIsSoughtGoesNoFurther) {
  const struct {
    const char* parameter;
    const char* query;
    const char* answer;
  } roads[] = {
      {R"("meetingToken":"SECRET")", "GET collaboration/auth?token=SECRET", kSession},
      {R"("plenvoToken":"SECRET")", "GET collaboration/auth?token=SECRET", kSession},
      {R"("meetingId":"7")", "GET meeting/7", R"({"id":7,"ownToken":"SECRET"})"},
  };
  for (const auto* method :
       {"queryConference", "queryConferenceParticipants", "migrateToConferenceCall", "inviteToConferenceCall"}) {
    for (const auto& [parameter, query, answer] : roads) {
      restartAttached();
      call("c", method, concat(R"({"callID":"c1","heldCall":"c2","userId":"5",)", parameter, '}'));
      cancel("c");
      succeed(answer);
      EXPECT_THAT(takeRequests(), ElementsAre(query)) << method << parameter;
      EXPECT_THAT(callsOf("pjsip.intend"), IsEmpty());
      EXPECT_EQ(resultOf("c"), "pending");
      EXPECT_THAT(live(), IsEmpty());
    }
  }
}

TEST_F(ConferenceSessionTest, WithoutASessionQueriesAreEmptyAndActionsFail) {
  for (const auto& [method, code] :
       {std::pair("queryConference", "0"), std::pair("queryConferenceParticipants", "0"),
        std::pair("migrateToConferenceCall", "EmptyResponse"), std::pair("inviteToConferenceCall", "EmptyResponse")}) {
    call("q", method, R"({"plenvoToken":"SECRET","callID":"c1","userId":"5"})");
    respond(R"({"resultCode":"SUCCESS"})");
    EXPECT_EQ(resultOf("q"), code) << method;
  }
  call("q", "inviteToConferenceCall", R"({"meetingToken":"SECRET","userId":"5"})");
  respond(R"({"resultCode":"WRONG_PIN"})");
  EXPECT_EQ(resultOf("q"), "WRONG_PIN");
}

TEST_F(ConferenceSessionTest, ANullMemberOfASessionIsNoKey) {
  constexpr auto kInvitation = R"({"meetingToken":"SECRET-token","userId":"5"})";
  call("i", "inviteToConferenceCall", kInvitation);
  succeed(R"({"meetingDataId":null,"session":null})");
  EXPECT_EQ(resultOf("i"), kMandatoryParameterMissing);
  EXPECT_FALSE(section("collabMeetings"));

  call("asked", "inviteToConferenceCall", kInvitation);
  succeed(R"({"meetingDataId":7,"sessionKey":null,"session":"SECRET-key","jSessionId":null,"meetingToken":null})");
  call("stored", "inviteToConferenceCall", kInvitation);
  EXPECT_EQ(lastRequest().line, "PUT collaboration/startCall?userId=5");
  EXPECT_THAT(lastRequest().headers, Contains(kKeyHeader));
}

TEST_F(ConferenceSessionTest, TheConferenceRecordIsJoinedWithItsSession) {
  given(R"({"collabMeetings":{"m7":{"meetingDataId":"7","sessionKey":"SECRET-old","role":"ADMIN"}}})");
  call("q", "queryConference", R"({"sessionKey":"SECRET-key","meetingId":"7"})");
  EXPECT_THAT(lastRequest().headers, Contains(kKeyHeader));
  succeed(R"({"created":1700000000000,"meetingData":{"id":7}})");
  EXPECT_THAT(answerOf("q"), Is(R"({"created":"2023-11-14T22:13:20.000Z","meetingData":{"id":7,"meetingId":7},
      "createdMillis":1700000000000,"meetingDataId":7,"sessionKey":"SECRET-key","role":"ADMIN"})"));
  EXPECT_EQ(section("collabMeetings").getChildText("m7", "sessionKey"), "SECRET-old");
}

TEST_F(ConferenceSessionTest, AStoredSessionWithoutKeyIsUsedAsItIs) {
  given(R"({"collabMeetings":{"m7":{"meetingDataId":"7"}}})");
  call("i", "inviteToConferenceCall", R"({"meetingId":"7","userId":"5"})");
  EXPECT_EQ(resultOf("i"), kMandatoryParameterMissing);
  call("q", "queryConference", R"({"meetingId":"7"})");
  EXPECT_THAT(takeRequests(), ElementsAre("GET collaboration/meeting"));
  EXPECT_THAT(lastRequest().headers, Not(Contains(HasSubstr("X-CollabSession"))));
  respond("{}");
  EXPECT_THAT(answerOf("q"), Is(R"({"meetingDataId":7})"));
}

TEST_F(ConferenceSessionTest, AControlCharacterInASessionHeaderIsNotSent) {
  given(R"({"collabMeetings":{"m7":{"sessionKey":"SECRET-key","jSessionId":"SECRET\u001b"}}})");
  const std::array<const char*, 3> cases[] = {
      {"queryConferenceSession", R"({"plenvoToken":"SECRET\r\nX-Evil: 1"})", "line break in X-CollabAuth"},
      {"queryConferenceSession", R"({"meetingToken":"SECRET\u007f"})", "control character in X-CollabAuth"},
      {"deleteConference", R"({"sessionKey":"SECRET\t"})", "control character in X-CollabSession"},
      {"deleteConference", R"({"sessionKey":"SECRET-key"})", "control character in Cookie"},
      {"monitorConference", R"({"meetingId":"7","sessionKey":"SECRET\u000b"})", "control character in X-CollabSession"},
      {"monitorConference", R"({"meetingId":"7","sessionKey":"SECRET-key"})", "control character in Cookie"},
  };
  for (const auto& [method, parameters, refused] : cases) {
    call("q", method, parameters);
    EXPECT_EQ(resultOf("q"), concat("EINVAL: ", refused)) << parameters;
  }
  EXPECT_THAT(takeRequests(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
