/*
 * Walks the meeting methods through their chains of requests, with the test answering as the
 * server. Reading a meeting adds client-side names, dates and dial-in numbers to the server's
 * object, and may go on to fetch the member list of one meeting after another. Scheduling creates
 * the meeting, adds the members one at a time and reads the result back; a change may reset tokens
 * first, then reads the whole object, sends it back altered and reads it again. Each reply
 * triggers the next request, so replies must be given in exactly that order, and the tests pin
 * down which failures end a chain and which are passed over.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class MeetingsTest : public RestTest {
 protected:
  // Answers a creation request. The new meeting's ID is not in the body as such but is the last
  // path segment of the location, so the default stands for meeting 77.
  void created(std::string_view location = "https://pbx.example/rest/v1/meeting/77") {
    respond(concat(R"({"resultCode":"SUCCESS","serverLocation":")", location, "\"}"));
  }
};

TEST_F(MeetingsTest, AMeetingGetsTheClientsNamesDatesAndDialInNumbers) {
  call("q", "queryMeetings", R"({"meetingId":"7"})");
  EXPECT_EQ(lastRequest().line, "GET meeting/7");
  succeed(R"({"id":7,"userToken":"SECRET-u","adminToken":"SECRET-a","startTime":1700000000000,"end":0,
              "lastUsage":"2023-11-14T22:13:21Z","recordLastModified":"99 bottles",
              "phoneNumberList":[{"type":"INTERNAL","internal":"1234"},{"type":"INTERNAL","e164":"4930555000"},{}]})");
  // The server's own members stay untouched and the client's are added after them. The admin token
  // is preferred to the user token as meetingToken. Values that give no time add nothing: the end
  // of 0 and "99 bottles" get no counterpart in milliseconds, while 22:13:21 becomes
  // 1700000001000. The empty phone entry is dropped. The number 4930555000 gives +4930555000 and,
  // with 49 replaced by 0, the national 030555000.
  EXPECT_THAT(answerOf("q"), Is(R"({"meeting":{
      "id":7,"userToken":"SECRET-u","adminToken":"SECRET-a","startTime":1700000000000,"end":0,
      "lastUsage":"2023-11-14T22:13:21Z","recordLastModified":"99 bottles",
      "phoneNumberList":{"phoneNumber":[{"type":"INTERNAL","internal":"1234"},{"type":"INTERNAL","e164":"4930555000"}],
                         "phoneNumberList_element":""},
      "meetingId":7,"meetingToken":"SECRET-a","start":"2023-11-14T22:13:20.000Z","startMillis":1700000000000,
      "lastUsageMillis":1700000001000,
      "internalDialInUri":"sip:1234@pbx.example","internalDialInNumber":"1234",
      "externalDialInUri":"sip:+4930555000@pbx.example","externalDialInNumber":"+4930555000",
      "externalDialInNational":"030555000"}})"));
}

TEST_F(MeetingsTest, MemberListsAreFetchedInTurnAndAnErrorSkipsOne) {
  call("q", "queryMeetings", R"({"withParticipants":"true"})");
  // The entry without an ID cannot be asked about, so three member requests follow for four
  // entries.
  succeed(R"([{"id":1,"userToken":"SECRET-shared"},{"name":"no id"},{"id":2},{"id":3}])");
  succeed(R"([{"id":10,"userId":42,"token":"SECRET-own","userUrl":"https://meet/1"},{"userId":5}])");
  httpError("500 Oops");
  // The failed list of meeting 2 must not finish the query, since meeting 3 is still to be asked
  // about.
  EXPECT_EQ(resultOf("q"), "pending");
  succeed(R"({"id":30,"userId":5,"token":"SECRET-other"})");

  EXPECT_THAT(takeRequests(),
              ElementsAre("GET user/meeting", "GET meeting/1/member", "GET meeting/2/member", "GET meeting/3/member"));
  // Meeting 1 has a member whose userId is the client's own 42, and that member's token replaces
  // the shared one and supplies the URL. The only member of meeting 3 is user 5, so neither token
  // nor URL is taken from it. A single object in place of a list counts as a list of one.
  EXPECT_THAT(answerOf("q"), Is(R"({"meeting":[
      {"id":1,"userToken":"SECRET-shared","meetingId":1,"meetingToken":"SECRET-own",
       "participants":{"participant":{"id":10,"userId":42,"token":"SECRET-own","userUrl":"https://meet/1"}},
       "meetingUrl":"https://meet/1"},
      {"id":2,"meetingId":2},
      {"id":3,"meetingId":3,"participants":{"participant":{"id":30,"userId":5,"token":"SECRET-other"}}}]})"));
}

// Neither the client nor the member has a user ID here. Two missing IDs must not count as equal,
// or the guest's token and URL would be handed out as the client's own; the child names show that
// neither was added.
TEST_F(MeetingsTest, AMemberWithoutUserIdIsNotAUserWithoutId) {
  given(R"({"user":{}})");
  call("q", "queryMeetings", R"({"meetingId":"1","withParticipants":"1"})");
  succeed(R"({"id":1})");
  succeed(R"([{"id":10,"token":"SECRET-guest","userUrl":"https://meet/guest"}])");
  EXPECT_THAT(childNames(answerOf("q").getChild("meeting")), ElementsAre("id", "meetingId", "participants"));
}

TEST_F(MeetingsTest, ANullMemberHidesNoValue) {
  call("q", "queryMeetings", R"({"withParticipants":"true"})");
  // A null counts as absent, so each lookup moves on to its next source: from ownToken to
  // userToken, from startTime to start, from internal to e164. An entry whose ID is null is
  // dropped like one that has none.
  succeed(R"([{"id":null},{"id":1,"ownToken":null,"userToken":"SECRET-u","startTime":null,"start":1700000000000,
               "phoneNumberList":[{"type":"INTERNAL","internal":null,"e164":"4930555000"},{"type":"X","e164":null}]}])");
  succeed(R"([{"id":10,"userId":42,"token":null,"userUrl":null}])");
  const auto meeting = answerOf("q").getChild("meeting");
  EXPECT_THAT(meeting, Has(R"({"meetingId":1,"meetingToken":"SECRET-u","startMillis":1700000000000,
                               "externalDialInNumber":"+4930555000"})"));
  EXPECT_FALSE(meeting.hasChild("meetingUrl"));
}

TEST_F(MeetingsTest, AMemberRequestThatCannotBeSentEndsTheWalk) {
  call("q", "queryMeetings", R"({"withParticipants":"true"})");
  // Set after the list request has gone out, so the two values apply to the member requests: the
  // one for meeting 1 is accepted, the one for meeting 2 fails. The walk stops there without
  // trying meeting 3, yet the query succeeds and still lists all three meetings.
  returns("velmor_ostrel.submit", {0, -1});
  succeed(R"([{"id":1},{"id":2},{"id":3}])");
  succeed("[]");
  EXPECT_EQ(resultOf("q"), "0");
  EXPECT_THAT(childNames(answerOf("q")), ElementsAre("meeting", "meeting", "meeting"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(MeetingsTest, ParticipantsOfOneMeeting) {
  call("q", "queryMeetingParticipants", R"({"meetingId":"a/b"})");
  // The slash belongs to the ID and must be escaped, or it would split the path into two segments.
  EXPECT_EQ(lastRequest().line, "GET meeting/a%2Fb/member");
  succeed(R"({"id":10,"user":{"id":5}})");
  EXPECT_THAT(answerOf("q"), Is(R"({"participant":{"id":10,"user":{"id":5}}})"));
}

TEST_F(MeetingsTest, SchedulingCreatesAddsMembersAndReadsBack) {
  // The input is normalised on its way into the body. The leading zero of the start goes, because
  // the body carries a number; uniqueName also serves as the missing name; the empty
  // userPassphrase is left out. A start together with an end turns the requested PERMANENT into
  // SCHEDULED.
  call("s", "scheduleMeeting", R"({"uniqueName":"weekly","planType":"PERMANENT","start":"01700000000000",
      "end":"1700003600000","videoMode":"false","dialIn":"false","adminPassphrase":"SECRET","userPassphrase":"",
      "groupName":"g","participants":{"p":[{"userId":"5"},{"name":"nobody"},{"userId":"6","memberRole":"ADMIN"}]}})");
  EXPECT_THAT(lastRequest().body, IsJson(R"({"meetingType":"TEAM","planType":"SCHEDULED","userId":42,"siteId":3,
      "name":"weekly","uniqueName":"weekly","start":1700000000000,"end":1700003600000,"videoMode":false,
      "noAdminMode":"TALK","dialIn":true,"waitingType":"SILENCE","recordName":false,"adminPassphrase":"SECRET",
      "groupName":"g"})"));
  created();
  succeed();
  // A reply with a null code to the second member still leads to the reading back.
  respond(R"({"resultCode":null})");
  succeed(R"({"id":77})");
  // The entry without a userId gets no request, and a missing memberRole becomes USER.
  EXPECT_THAT(takeRequests(), ElementsAre("POST meeting/createMeeting", "PUT meeting/77/add/5/USER",
                                          "PUT meeting/77/add/6/ADMIN", "GET meeting/77"));
  EXPECT_THAT(answerOf("s"), Is(R"({"meetingId":77,"meeting":{"id":77,"meetingId":77}})"));
}

TEST_F(MeetingsTest, PlanAndTimesOfANewMeeting) {
  const struct {
    const char* parameters;
    // Plan, start and end of the body, joined by blanks. A body without an end leaves the text
    // with a trailing blank, as in the first case.
    const char* plan_start_end;
  } cases[] = {
      {"{}", "PERMANENT 1700000000000 "},
      {R"({"end":"1800000000000"})", "PERMANENT 1700000000000 1800000000000"},
      {R"({"start":"0","end":"1800000000000"})", "SCHEDULED 1700000000000 1800000000000"},
      {R"({"planType":"SCHEDULED","start":"1700000001234","end":"0"})", "SCHEDULED 1700000001234 1700001801234"},
      {R"({"planType":"SCHEDULED","start":"10"})", "SCHEDULED 10 1800010"},
  };
  // With no user and domain IDs to draw on, the body must leave out userId, siteId and name rather
  // than send them empty.
  given(R"({"user":{},"domain":{}})");
  // A start that is missing or 0 becomes 1700000000000. A scheduled meeting without a usable end
  // lasts 1800000 ms, half an hour: 1700000001234 gives 1700001801234, and 10 gives 1800010. A
  // permanent one gets no such default. An end alone keeps the plan permanent, but an end next to
  // a start, even a start of 0, makes it scheduled.
  for (const auto& [parameters, expected] : cases) {
    call("s", "scheduleMeeting", parameters);
    const auto body = lastRequest().body;
    EXPECT_EQ(concat(body.getChildText("planType"), ' ', body.getChildText("start"), ' ', body.getChildText("end")),
              expected);
    EXPECT_FALSE(body.hasAnyChild({"userId", "siteId", "name"}));
    EXPECT_TRUE(nonEmpty(body.getChildText("groupName")));
    // The trailing slash leaves the last segment empty, so no ID is found. The call still
    // succeeds, with an empty answer and without reading anything back.
    created("https://pbx.example/meeting/77/");
    EXPECT_EQ(resultOf("s"), "0");
    EXPECT_THAT(answerOf("s"), Is("{}"));
  }
}

// A refused member is no break: see ARefusedMemberStepLeadsOn.
TEST_F(MeetingsTest, SchedulingThatBreaksOff) {
  constexpr auto kWithMember = R"({"participants":{"p":{"userId":"5"}}})";
  call("s", "scheduleMeeting", kWithMember);
  // The refusal decides, although a location comes with it: no member is added to meeting 76, and
  // the client gets the server's code.
  respond(R"({"resultCode":"NAME_IN_USE","serverLocation":"https://pbx.example/meeting/76"})");
  EXPECT_EQ(resultOf("s"), "NAME_IN_USE");

  // The creation is sent and the request after it fails to go out. If that was to add a member,
  // the client is told PARTICIPANTS_NOT_ADDED; if it was just the reading back, the call counts as
  // a success. In both cases the answer carries ID 77, because the meeting exists by then.
  for (const auto& [parameters, code] : {std::pair(kWithMember, "PARTICIPANTS_NOT_ADDED"), std::pair("{}", "0")}) {
    returns("velmor_ostrel.submit", {0, -1});
    call("s", "scheduleMeeting", parameters);
    created();
    EXPECT_EQ(resultOf("s"), code);
    EXPECT_THAT(answerOf("s"), Is(R"({"meetingId":77})"));
  }
}

// Each answer to a member request leads to the next step, whatever it holds: a meeting that was made stays, and the
// client learns its id; a meeting whose members cannot be read is listed without them.
TEST_F(MeetingsTest, ARefusedMemberStepLeadsOn) {
  constexpr auto kRefused = R"({"resultCode":"NOT_FOUND"})";
  const struct {
    const char* method;
    const char* parameters;
    // Given one after the other, each to the request that the previous one led to.
    std::vector<const char*> answers;
    Texts requests;
    const char* answer;
  } cases[] = {
      {"scheduleMeeting",
       R"({"name":"Planning","participants":{"participant":[{"userId":"43"},{"userId":"44"}]}})",
       {R"({"resultCode":"SUCCESS","serverLocation":"https://pbx.example/SIPManagement/rest/v1/meeting/77"})", kRefused,
        R"({"resultCode":"SUCCESS"})", R"({"resultCode":"SUCCESS","result":{"id":77}})"},
       {"POST meeting/createMeeting", "PUT meeting/77/add/43/USER", "PUT meeting/77/add/44/USER", "GET meeting/77"},
       R"({"meetingId":77,"meeting":{"id":77,"meetingId":77}})"},
      {"queryMeetings",
       R"({"withParticipants":"true"})",
       {R"({"resultCode":"SUCCESS","result":[{"id":1},{"id":2}]})", kRefused,
        R"({"resultCode":"SUCCESS","result":[{"id":20}]})"},
       {"GET user/meeting", "GET meeting/1/member", "GET meeting/2/member"},
       R"({"meeting":[{"id":1,"meetingId":1},{"id":2,"meetingId":2,"participants":{"participant":{"id":20}}}]})"},
  };
  for (const auto& [method, parameters, answers, requests, answer] : cases) {
    SCOPED_TRACE(method);
    call("s", method, parameters);
    for (const auto* body : answers) respond(body);
    EXPECT_EQ(takeRequests(), requests);
    EXPECT_EQ(resultOf("s"), "0");
    EXPECT_THAT(answerOf("s"), Is(answer));
  }
}

// Cancelled at any step, a scheduling or change sends nothing further, however the server answers the step.
TEST_F(MeetingsTest, ACancelledSchedulingOrChangeGoesNoFurther) {
  constexpr auto kTwoMembers = R"({"participants":{"p":[{"userId":"5"},{"userId":"6"}]}})";
  constexpr auto kResetAndName = R"({"meetingId":"7","resetToken":"true","name":"New"})";
  const struct {
    const char* method;
    const char* parameters;
    std::size_t answered;  // Steps that the server has answered before the cancel.
  } cases[] = {
      {"scheduleMeeting", kTwoMembers, 0},          {"scheduleMeeting", kTwoMembers, 1},
      {"modifyMeeting", kResetAndName, 0},          {"modifyMeeting", kResetAndName, 1},
      {"modifyMeeting", kResetAndName, 2},          {"modifyMeeting", R"({"meetingId":"7","resetToken":"true"})", 0},
      {"modifyMeeting", R"({"meetingId":"7"})", 0},
  };
  // Every step takes this for its success: a created meeting, a reset, the meeting that was read, a change.
  constexpr auto kDone =
      R"({"resultCode":"SUCCESS","serverLocation":"https://pbx.example/meeting/7","result":{"id":7}})";
  for (const auto& [method, parameters, answered] : cases) {
    call("s", method, parameters);
    // Brings the chain to the step that is to be cancelled. As each answer sends the next request,
    // one more request than answers has gone out by then.
    for (std::size_t step = 0; step < answered; ++step) respond(kDone);
    EXPECT_EQ(takeRequests().size(), answered + 1);
    cancel("s");
    // The answer arrives after the cancel and would otherwise start the next step. It must neither
    // send anything nor give the cancelled call a result, and no transaction may be left behind.
    respond(kDone);
    EXPECT_THAT(takeRequests(), IsEmpty()) << method << parameters << answered;
    EXPECT_EQ(resultOf("s"), "pending");
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(MeetingsTest, AChangeSendsTheWholeObjectBack) {
  // Parameters that begin with "reset" go into the query of the first request with their names
  // escaped, the ones that are false being left out. All the others are held back until the
  // meeting has been read.
  call("m", "modifyMeeting", R"({"meetingId":"7","resetAdmin Pin":"true","resetUserPin":"false","resetToken":"1",
      "name":"","uniqueName":"","clientData":"","startTime":"1700000000000","start":"11","end":"0","dialIn":"F",
      "userPassphrase":"SECRET"})");
  succeed();
  // The meeting is picked by its ID, not by its place in the list: the first entry is number 6.
  succeed(R"([{"id":6},{"id":7,"name":"Old","uniqueName":"old","startTime":55,"end":66,"extra":[1,null]}])");
  // Members that the client did not mention, such as "extra" with its null, must return unchanged,
  // because the whole object is sent. The startTime parameter wins over start and is sent as
  // start, 1700000000000 and not 11, next to the old startTime of 55. An end of 0 changes nothing.
  // An empty name clears the name, an empty uniqueName removes that member, and an empty
  // clientData adds none.
  EXPECT_THAT(lastRequest().body, IsJson(R"({"id":7,"name":"","startTime":55,"end":66,"extra":[1,null],
                                             "start":1700000000000,"dialIn":false,"userPassphrase":"SECRET"})"));
  succeed();
  succeed(R"({"id":7})");
  EXPECT_THAT(takeRequests(), ElementsAre("PUT meeting/7/resetPinOrToken?resetAdmin%20Pin=true&resetToken=1",
                                          "GET meeting/7", "PUT meeting/change", "GET meeting/7"));
  EXPECT_THAT(answerOf("m"), Is(R"({"meeting":{"id":7,"meetingId":7}})"));
}

TEST_F(MeetingsTest, APermanentMeetingHasNoEnd) {
  call("m", "modifyMeeting", R"({"meetingId":"7","end":"1700000000000"})");
  succeed(R"({"id":7,"planType":"PERMANENT","endTime":66})");
  // Both ends are gone: the one the client asked for is ignored, and the endTime that was read is
  // taken out.
  EXPECT_THAT(lastRequest().body, IsJson(R"({"id":7,"planType":"PERMANENT"})"));
}

TEST_F(MeetingsTest, AResetAloneChangesNothingElse) {
  // With nothing but a reset asked for, there is no object to send back, so the chain goes
  // straight from the reset to the final reading.
  call("m", "modifyMeeting", R"({"meetingId":"7","resetToken":"true"})");
  succeed();
  succeed(R"({"id":7})");
  EXPECT_THAT(takeRequests(), ElementsAre("PUT meeting/7/resetPinOrToken?resetToken=true", "GET meeting/7"));
  EXPECT_EQ(resultOf("m"), "0");
}

TEST_F(MeetingsTest, AChangeEndsAtTheFirstRefusal) {
  // The refusal hits the reset, the reading and the change in turn. It carries a matching meeting
  // to show that the code alone decides, and the request count shows that nothing follows it.
  for (std::size_t accepted = 0; accepted < 3; ++accepted) {
    call("m", "modifyMeeting", R"({"meetingId":"7","resetToken":"true","name":"New"})");
    for (std::size_t step = 0; step < accepted; ++step) succeed(R"({"id":7})");
    respond(R"({"resultCode":"DENIED","result":{"id":7}})");
    EXPECT_EQ(resultOf("m"), "DENIED");
    EXPECT_EQ(takeRequests().size(), accepted + 1);
  }
  call("m", "modifyMeeting", R"({"meetingId":"7"})");
  // A successful answer that holds some other meeting must not be altered and sent back, so the
  // change ends there.
  succeed(R"({"id":8})");
  EXPECT_EQ(resultOf("m"), "ENOENT: No such meeting");
}

TEST_F(MeetingsTest, SingleRequestChanges) {
  for (const auto& [method, line] :
       {std::pair("addMeetingParticipant", "PUT meeting/7/add/5/USER"),
        std::pair("removeMeetingParticipant", "PUT meeting/7/del/5"), std::pair("deleteMeeting", "DELETE meeting/7")}) {
    for (const auto& [code, outcome] : {std::pair("SUCCESS", "0"), std::pair("DENIED", "DENIED")}) {
      call("c", method, R"({"meetingId":"7","userId":"5"})");
      EXPECT_EQ(lastRequest().line, line);
      respond(concat(R"({"resultCode":")", code, "\"}"));
      EXPECT_EQ(resultOf("c"), outcome);
    }
  }
}

TEST_F(MeetingsTest, BadParametersSendNothing) {
  const struct {
    const char* method;
    const char* parameters;
    std::string_view code;
  } cases[] = {
      {"queryMeetingParticipants", "{}", kMandatoryFieldEmpty},
      {"addMeetingParticipant", R"({"meetingId":"7"})", kMandatoryFieldEmpty},
      {"removeMeetingParticipant", R"({"userId":"5"})", kMandatoryFieldEmpty},
      {"deleteMeeting", "{}", kMandatoryFieldEmpty},
      {"modifyMeeting", "{}", kMandatoryParameterMissing},
      {"modifyMeeting", R"({"meetingId":"7","resetPin":"1","endTime":"12,\"x\":1"})", kMandatoryParameterMissing},
      {"scheduleMeeting", R"({"start":"2024-01-01T10:00:00Z"})", kMandatoryParameterMissing},
      {"deleteMeeting", R"({"meetingId":""})", "EINVAL: empty path segment"},
      {"addMeetingParticipant", R"({"meetingId":"7","userId":"5","memberRole":""})", "EINVAL: empty path segment"},
  };
  for (const auto& [method, parameters, code] : cases) {
    call("c", method, parameters);
    EXPECT_EQ(resultOf("c"), code) << method << parameters;
  }
  EXPECT_THAT(takeRequests(), IsEmpty());
}

TEST_F(MeetingsTest, TheMonitorNamesItsReportsAfterTheEventWord) {
  given(R"({"collaboration":{"directMedia":"true"},"collabMeetings":{"m7":{"sessionKey":"SECRET","x":"1"}}})");
  call("m", "monitorMeetings");
  EXPECT_THAT(lastRequest().body.getChild("filters"), IsJson(R"([{"name":"MEETING"}])"));
  EXPECT_THAT(childNames(section("collaboration")), ElementsAre("directMedia", "meetingfilter"));

  // START, LOCK and UNLOCK have report names of their own, matched by exact case: "start" misses
  // and gives MeetingStart. Other words keep their first letter as a capital and are lower-cased
  // after it, as in MeetingRecording, but the single letter x stays as it is. An empty word leaves
  // just "Meeting".
  for (const auto* word : {"START", "LOCK", "UNLOCK", "start", "RECORDING", "x", ""}) {
    message(concat(R"({"events":[{"name":"MEETING_EVENT","meetingId":7,"event":")", word, "\"}]}"), "m");
  }
  // An event without the event word is reported under its own name, and the active talker event
  // gives no report from this monitor.
  message(R"({"events":[{"name":"MEETING_EVENT"},{"name":"CLIENT_RELOAD"},{"name":"MEETING_ACTIVE_TALKER"}]})", "m");
  EXPECT_THAT(takeProgress("m"),
              ElementsAre("MeetingStarted", "MeetingLocked", "MeetingUnlocked", "MeetingStart", "MeetingRecording",
                          "Meetingx", "Meeting", "MEETING_EVENT", "ClientReloadRequested"));
  EXPECT_TRUE(section("collabMeetings").hasChild("m7", "sessionKey"));

  message(R"({"events":[{"name":"MEETING_EVENT","meetingId":7,"event":"STOP"}]})", "m");
  EXPECT_THAT(lastReport("m", "MeetingEnded"),
              Is(R"({"name":"MEETING_EVENT","meetingId":7,"event":"STOP","stack":"REST"})"));
  // The end of a meeting takes away its session key and nothing else, so "x" remains. The starts
  // and locks before it left the key in place.
  EXPECT_THAT(section("collabMeetings"), Is(R"({"m7":{"x":"1"}})"));
}

TEST_F(MeetingsTest, AStopEndsEveryMeetingsMonitorOnce) {
  // The first monitor opens the channel and the second joins it without a request, as it wants the
  // same events. One stop ends both and closes the channel once; the second stop finds nothing to
  // end. The monitor that opened the channel ends with 0, the one that joined is told of the
  // cancel.
  call("m1", "monitorMeetings");
  message(R"({"connection":"up"})", "m1");
  call("m2", "monitorMeetings");
  call("s1", "stopMeetingsMonitor");
  call("s2", "stopMeetingsMonitor");
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT", "CLOSE CLOSE"));
  EXPECT_THAT((Texts{resultOf("m1"), resultOf("m2"), resultOf("s1"), resultOf("s2")}),
              ElementsAre("0", "EABORT: Monitor cancelled", "none", "ENOENT: No such conference"));
}

}  // namespace
}  // namespace pal::test
