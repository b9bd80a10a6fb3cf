/*
 * Checks how monitors of different kinds share one server channel. The first monitor to start owns
 * the channel, and the events arrive under its ID even after it has left; later ones join by
 * widening the filters and shrink them again when they leave. A request goes out only when the
 * combined filters change, and the channel is closed once, with the last member. The fixtures
 * cover the kinds with every choice of owner and leaver, pairs of monitors with their exact
 * filters, and special cases such as the loss of the channel or one stop that ends several
 * members.
 */
#include <array>

#include "support/rest_test.hpp"

namespace pal::test {
namespace {

// One way to monitor over the channel, with what is needed to start it, to stop it and to
// recognise its reports.
struct MonitorKind {
  const char* start;  // Also the ID of its transaction.
  const char* stop;
  const char* parameters;
  Texts reports;  // For one kEvents.
};

// The last two kinds both listen to meetings, so a lock of meeting 7 is reported by each of them,
// but the talkers by the conference monitor alone.
const std::array<MonitorKind, 5> kKinds = {{
    {"monitorCalls", "stopMonitor", R"({"stack":"REST"})", {"Established"}},
    {"monitorClientData", "stopClientDataMonitor", R"({"applications":{"app":"all"}})", {"ClientDataChanged"}},
    {"monitorCallQueue", "stopCallQueueMonitor", R"({"queueId":"5"})", {"CallSeen"}},
    {"monitorMeetings", "stopMeetingsMonitor", "{}", {"MeetingLocked"}},
    {"monitorConference",
     "stopConferenceMonitor",
     R"({"meetingId":"7","sessionKey":"SECRET"})",
     {"MeetingLocked", "ParticipantsTalking"}},
}};

// Holds something for each kind at once, so a single message shows who is still listening. The IDs
// fit the parameters in kKinds: queue 5 and meeting 7.
constexpr auto kEvents = R"({"events":[
    {"name":"CTI_CALL_DIALOG","dialogId":"d1","number":"202","status":"CONNECTED"},
    {"name":"CLI_STORAGE","action":"PUT"},
    {"name":"ACD_CALL_SEEN","acdId":5,"callId":"c1","startTime":1700000000000},
    {"name":"MEETING_EVENT","meetingId":7,"event":"LOCK"},
    {"name":"MEETING_ACTIVE_TALKER","meetingId":7}]})";

class RestSharedChannelTest : public RestTest {
 protected:
  // Starts the owner alone and reports its connection before the others come, so that they join an
  // open channel and do not open it themselves.
  void startAll(const MonitorKind& owner) {
    restartAttached();
    giveAuthCookie();
    given(R"({"acdQueues":{"q5":{"id":"5"}}})");
    call(owner.start, owner.start, owner.parameters);
    message(R"({"connection":"up"})", owner.start);
    for (const auto& kind : kKinds) {
      // Compares addresses, so the owner must be a reference to an element of kKinds and not a
      // copy.
      if (&kind != &owner) call(kind.start, kind.start, kind.parameters);
    }
  }

  void stop(const MonitorKind& kind) {
    call("stop", kind.stop, kind.parameters);
    EXPECT_EQ(resultOf("stop"), "none") << kind.stop;
  }
};

TEST_F(RestSharedChannelTest, AllKindsOfMonitorShareOneChannelAndAnyMayLeave) {
  // Goes through all 25 pairs, including those in which the owner itself leaves.
  for (const auto& owner : kKinds) {
    for (const auto& leaver : kKinds) {
      SCOPED_TRACE(concat("owner ", owner.start, ", leaver ", leaver.start));
      startAll(owner);
      // Though another monitor joined last, the request bears the owner's ID, because the channel
      // remains the owner's transaction. Five kinds give four filters, as the two meeting kinds
      // share one.
      EXPECT_EQ(lastRequest().id, owner.start);
      EXPECT_THAT(childNames(lastRequest().body.getChild("filters")),
                  testing::UnorderedElementsAre("ctifilter", "clistoragefilter", "acdfilter", "meetingfilter"));

      stop(leaver);
      // An hour passes so that any timer the leaver has left behind would run out and show its
      // effect before the events come.
      advance(1h);
      message(kEvents, owner.start);
      // The events are delivered under the owner's ID even when the owner is the leaver; it must
      // then stay silent and still pass them on to the others.
      for (const auto& kind : kKinds) EXPECT_EQ(takeProgress(kind.start), &kind == &leaver ? Texts() : kind.reports);
      EXPECT_THAT(takeRequests(), Not(Contains("CLOSE CLOSE")));

      for (const auto& kind : kKinds) {
        if (&kind != &leaver) stop(kind);
      }
      const auto requests = takeRequests();
      // The close has to come once and as the last request: an earlier one would cut off the
      // members that remain.
      EXPECT_THAT(requests, Contains("CLOSE CLOSE").Times(1));
      EXPECT_EQ(requests.back(), "CLOSE CLOSE");
      advance(1h);
      EXPECT_THAT(live(), IsEmpty());
    }
  }
}

// Two monitors on the channel, one of which leaves: what the channel asks for after each change, and who reports what.
struct Start {
  const char* id;
  const char* method;
  const char* parameters;
  const char* filters;  // What the channel asks for afterwards; nullptr when nothing is sent.
};

// An event and the IDs of the monitors that should report it. An empty list means that nobody may.
struct Hearing {
  std::string event;
  Texts reporters;
};

// The first start owns the channel. Hearings are checked once with both monitors running and once
// after the leaver has gone.
struct Pair {
  std::array<Start, 2> starts;
  std::vector<Hearing> hearings;
  const char* leaver;
  const char* filters_after_leave;
  std::vector<Hearing> hearings_after_leave;
};

const std::string kCall = R"({"name":"CTI_CALL_DIALOG","dialogId":"d1","number":"202","status":"CONNECTED"})";
const std::string kReload = R"({"name":"CLIENT_RELOAD"})";
// The part of the key before the dot names the application, which decides whether the phone or the
// chat monitor reports the change.
const std::string kPhoneData = R"({"name":"CLI_STORAGE","action":"PUT","key":"phone.ring","val":"1"})";
const std::string kChatData = R"({"name":"CLI_STORAGE","action":"PUT","key":"chat.sound","val":"1"})";
const std::string kLogging = R"({"name":"CLI_LOG","action":"ADD"})";
// Names no meeting, so the conference monitors cannot tell whose it is and all of them report it.
const std::string kTalkers = R"({"name":"MEETING_ACTIVE_TALKER","participantId":["p1"]})";

// An event of the given queue; a number that no monitor asked for checks that it is ignored.
std::string queueCall(int queue) {
  return concat(R"({"name":"ACD_CALL","callId":"c","acdId":)", queue, R"(,"cdNum":"500","state":"QUEUED"})");
}

std::string meetingLocked(int meeting) {
  return concat(R"({"name":"MEETING_EVENT","meetingId":)", meeting, R"(,"event":"LOCK"})");
}

// Usable as the first start of a pair, since the filters are those of a channel with no other
// member.
constexpr Start kQueue17 = {"q17", "monitorCallQueue", R"({"queueId":"17"})", R"([{"name":"ACD","acdIds":[17]}])"};
constexpr Start kCalls = {"calls", "monitorCalls", R"({"stack":"REST"})", R"([{"name":"CTI"}])"};
constexpr Start kMeetings = {"meetings", "monitorMeetings", "{}", R"([{"name":"MEETING"}])"};

// Filters of one kind are merged: queues 17 and 18 give [17,18], and the leave of 18 brings back
// [17]. A meetings monitor wants all meetings, so its filter has no IDs and a conference joining
// it sends nothing; once it leaves, the conference's own ID appears. CLI_LOG takes a single
// application, so chat gets it after phone has left. A null filter means that the change altered
// nothing on the channel.
const std::vector<Pair> kPairs = {
    {.starts = {kQueue17, {"q18", "monitorCallQueue", R"({"queueId":"18"})", R"([{"name":"ACD","acdIds":[17,18]}])"}},
     .hearings = {{queueCall(17), {"q17"}}, {queueCall(18), {"q18"}}, {queueCall(19), {}}},
     .leaver = "q18",
     .filters_after_leave = R"([{"name":"ACD","acdIds":[17]}])",
     .hearings_after_leave = {{queueCall(17), {"q17"}}, {queueCall(18), {}}}},
    {.starts = {{{"phone", "monitorClientData", R"({"applications":{"app":"phone"}})",
                  R"([{"name":"CLI_STORAGE","apps":["phone"]},{"name":"CLI_LOG","app":"phone"}])"},
                 {"chat", "monitorClientData", R"({"applications":{"app":"chat"}})",
                  R"([{"name":"CLI_STORAGE","apps":["phone","chat"]},{"name":"CLI_LOG","app":"phone"}])"}}},
     .hearings = {{kPhoneData, {"phone"}}, {kChatData, {"chat"}}, {kLogging, {"phone"}}, {kReload, {"phone", "chat"}}},
     .leaver = "phone",
     .filters_after_leave = R"([{"name":"CLI_STORAGE","apps":["chat"]},{"name":"CLI_LOG","app":"chat"}])",
     .hearings_after_leave = {{kPhoneData, {}}, {kLogging, {"chat"}}}},
    {.starts = {{{"c1", "monitorConference", R"({"meetingId":"1","sessionKey":"SECRET-1"})",
                  R"([{"name":"MEETING","meetingIds":[1]}])"},
                 {"c2", "monitorConference", R"({"meetingId":"2","sessionKey":"SECRET-2"})",
                  R"([{"name":"MEETING","meetingIds":[1,2]}])"}}},
     .hearings =
         {{meetingLocked(2), {"c2"}}, {meetingLocked(1), {"c1"}}, {meetingLocked(3), {}}, {kTalkers, {"c1", "c2"}}},
     .leaver = "c1",
     .filters_after_leave = R"([{"name":"MEETING","meetingIds":[2]}])",
     .hearings_after_leave = {{meetingLocked(1), {}}, {meetingLocked(2), {"c2"}}}},
    {.starts = {kMeetings, {"other", "monitorMeetings", "{}", nullptr}},
     .hearings = {{meetingLocked(5), {"meetings", "other"}}},
     .leaver = "meetings",
     .filters_after_leave = nullptr,
     .hearings_after_leave = {{meetingLocked(5), {"other"}}}},
    {.starts = {kCalls, {"other", "monitorCalls", R"({"stack":"REST"})", nullptr}},
     .hearings = {{kCall, {"calls", "other"}}},
     .leaver = "other",
     .filters_after_leave = nullptr,
     .hearings_after_leave = {{kCall, {"calls"}}}},
    {.starts = {kCalls,
                {"q17", "monitorCallQueue", R"({"queueId":"17"})", R"([{"name":"CTI"},{"name":"ACD","acdIds":[17]}])"}},
     .hearings = {{kCall, {"calls"}}, {queueCall(17), {"q17"}}, {kReload, {"calls", "q17"}}},
     .leaver = "calls",
     .filters_after_leave = R"([{"name":"ACD","acdIds":[17]}])",
     .hearings_after_leave = {{kCall, {}}, {queueCall(17), {"q17"}}}},
    {.starts = {kMeetings, {"c3", "monitorConference", R"({"meetingId":"3","sessionKey":"SECRET-3"})", nullptr}},
     .hearings = {{meetingLocked(3), {"meetings", "c3"}}, {meetingLocked(4), {"meetings"}}, {kReload, {"meetings"}}},
     .leaver = "meetings",
     .filters_after_leave = R"([{"name":"MEETING","meetingIds":[3]}])",
     .hearings_after_leave = {{meetingLocked(4), {}}, {meetingLocked(3), {"c3"}}}},
    {.starts = {{{"data", "monitorClientData", R"({"applications":{"app":"all"}})",
                  R"([{"name":"CLI_STORAGE","apps":["all"]}])"},
                 {"c9", "monitorConference", R"({"meetingId":"9","sessionKey":"SECRET-9"})",
                  R"([{"name":"CLI_STORAGE","apps":["all"]},{"name":"MEETING","meetingIds":[9]}])"}}},
     .hearings = {{kPhoneData, {"data"}}, {meetingLocked(9), {"c9"}}, {kTalkers, {"c9"}}},
     .leaver = "c9",
     .filters_after_leave = R"([{"name":"CLI_STORAGE","apps":["all"]}])",
     .hearings_after_leave = {{meetingLocked(9), {}}, {kChatData, {"data"}}}},
};

class RestChannelPairTest : public RestTest {
 protected:
  // Takes the requests sent since the last check and expects either none or exactly one with the
  // given filters. A second request would mean that a change was sent piecemeal.
  void expectSent(const char* filters, std::string_view after) {
    const auto requests = takeRequests();
    if (filters == nullptr) {
      EXPECT_THAT(requests, IsEmpty()) << after;
      return;
    }
    EXPECT_THAT(requests, ElementsAre("TEXT")) << after;
    EXPECT_THAT(lastRequest().body.getChild("filters"), IsJson(filters)) << after;
  }

  // Sends the events one by one under the ID of the first start, which owns the channel whether or
  // not it has been cancelled. Taking the progress of both monitors after each event also empties
  // it, so that a report cannot be counted for the next one.
  void expectHeard(const Pair& pair, const std::vector<Hearing>& hearings) {
    for (const auto& [event, reporters] : hearings) {
      message(concat(R"({"events":[)", event, "]}"), pair.starts[0].id);
      for (const auto& start : pair.starts) {
        const bool reports = std::ranges::count(reporters, start.id) > 0;
        EXPECT_EQ(takeProgress(start.id).empty(), !reports) << start.id << " of " << event;
      }
    }
  }
};

TEST_F(RestChannelPairTest, TheChannelAsksForWhatItsMembersAskForAndEachHearsItsOwn) {
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(concat(pair.starts[0].id, " and ", pair.starts[1].id));
    restartAttached();
    giveAuthCookie();
    given(R"({"acdQueues":{"q17":{"id":"17"},"q18":{"id":"18"}}})");
    for (const auto& start : pair.starts) {
      call(start.id, start.method, start.parameters);
      expectSent(start.filters, concat("the start of ", start.id));
      // The connection is confirmed after the first start, before the second one joins.
      if (&start == &pair.starts[0]) message(R"({"connection":"up"})", start.id);
    }
    expectHeard(pair, pair.hearings);

    // A cancel ends this one transaction, whereas a stop method may end all monitors of its kind
    // and so could not separate two of the same kind.
    cancel(pair.leaver);
    expectSent(pair.filters_after_leave, concat("the leave of ", pair.leaver));
    expectHeard(pair, pair.hearings_after_leave);

    for (const auto& start : pair.starts) {
      // Converted to a view so that the texts are compared; comparing two char pointers would
      // depend on where the literals are stored.
      if (start.id != std::string_view(pair.leaver)) cancel(start.id);
    }
    // One close for the pair, although the owner may have been cancelled long before.
    EXPECT_THAT(takeRequests(), ElementsAre("CLOSE CLOSE"));
    advance(1h);
    EXPECT_THAT(live(), IsEmpty());
  }
}

}  // namespace
}  // namespace pal::test

namespace pal::test {
namespace {

constexpr auto kRestCalls = R"({"stack":"REST"})";

class RestChannelTest : public RestTest {
 protected:
  RestChannelTest() { giveAuthCookie(); }

  // What the channel asked for in its latest request, whichever monitor caused it.
  Element sentFilters() const { return lastRequest().body.getChild("filters"); }

  // The owner is passed in because the message must arrive on its transaction, even if the report
  // is expected from another monitor.
  void meetingStarts(int meeting, std::string_view owner) {
    message(concat(R"({"events":[{"name":"MEETING_EVENT","meetingId":)", meeting, R"(,"event":"START"}]})"), owner);
  }
};

// A meetings monitor watches every meeting, so while one is on the channel its filter names no meeting: at its join,
// at the re-attach after a loss, and at the leave of others.
TEST_F(RestChannelTest, WhileAMeetingsMonitorRunsTheChannelAsksForEveryMeeting) {
  // The conference opens the channel with the filter for meeting 78; the meetings monitor then
  // widens it to all meetings, which makes two requests.
  call("c78", "monitorConference", R"({"sessionKey":"SECRET-78","meetingId":"78"})");
  message(R"({"connection":"established"})", "c78");
  call("all", "monitorMeetings");
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT", "TEXT"));
  EXPECT_THAT(sentFilters(), IsJson(R"([{"name":"MEETING"}])"));

  // The channel is attached again at once and on the same transaction. The filter is built from
  // the current members, so it must not fall back to 78 just because the owner watches that
  // meeting.
  httpError("ECONNRESET: closed", "c78");
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));
  EXPECT_THAT(sentFilters(), IsJson(R"([{"name":"MEETING"}])"));
  meetingStarts(79, "c78");
  EXPECT_THAT(takeProgress("all"), Contains("MeetingStarted"));

  // Meeting 80 is already covered by the filter without IDs, so neither its join nor its leave
  // changes anything and nothing is sent.
  call("c80", "monitorConference", R"({"sessionKey":"SECRET-80","meetingId":"80"})");
  cancel("c80");
  EXPECT_THAT(takeRequests(), IsEmpty());
  // With the last monitor for all meetings gone, the filter narrows to what is left, meeting 78.
  cancel("all");
  EXPECT_THAT(sentFilters(), IsJson(R"([{"name":"MEETING","meetingIds":[78]}])"));
}

// Whoever owns the channel, and whatever a conference monitor has left in the association's filter.
TEST_F(RestChannelTest, AMeetingsMonitorReportsEveryMeetingEventThatTheChannelBrings) {
  call("c77", "monitorConference", R"({"sessionKey":"SECRET-77","meetingId":"77"})");
  call("early", "monitorMeetings");
  // Meeting 78 concerns the meetings monitor but not the conference that owns the channel.
  meetingStarts(78, "c77");
  EXPECT_THAT(takeProgress("early"), ElementsAre("MeetingStarted"));
  EXPECT_THAT(takeProgress("c77"), IsEmpty());

  // The owner is cancelled, and goes on carrying the channel for the others.
  call("calls", "monitorCalls", kRestCalls);
  call("c77b", "monitorConference", R"({"sessionKey":"SECRET-77","meetingId":"77"})");
  cancel("c77");
  // Ends the second monitor of meeting 77 too, before the late meetings monitor joins. Traces of
  // 77 must not keep either meetings monitor from hearing about 78.
  call("s", "stopConferenceMonitor", R"({"meetingId":"77"})");
  call("late", "monitorMeetings");
  meetingStarts(78, "c77");
  EXPECT_THAT(takeProgress("early"), ElementsAre("MeetingStarted"));
  EXPECT_THAT(takeProgress("late"), ElementsAre("MeetingStarted"));
}

// Several members of one kind end with one stop: the channel asks once for what the others still ask for.
struct Several {
  const char* start;
  std::array<const char*, 3> parameters;
  const char* stop;
  const char* stop_parameters;
};

// The parameters differ where the kind allows it, so that the members widen the filters
// separately. The queue monitors differ in QueueID but share the queueId 5, which is what the stop
// goes by. The stop of the conferences names no meeting, only their common session key.
const std::array<Several, 5> kSeveral = {{
    {"monitorCalls", {kRestCalls, kRestCalls, kRestCalls}, "stopMonitor", kRestCalls},
    {"monitorClientData",
     {R"({"applications":{"a":"app0"}})", R"({"applications":{"a":"app1"}})", R"({"applications":{"a":"app2"}})"},
     "stopClientDataMonitor",
     "{}"},
    {"monitorCallQueue",
     {R"({"queueId":"5"})", R"({"queueId":"5","QueueID":"6"})", R"({"queueId":"5","QueueID":"7"})"},
     "stopCallQueueMonitor",
     R"({"queueId":"5"})"},
    {"monitorMeetings", {"{}", "{}", "{}"}, "stopMeetingsMonitor", "{}"},
    {"monitorConference",
     {R"({"meetingId":"1","sessionKey":"SECRET"})", R"({"meetingId":"2","sessionKey":"SECRET"})",
      R"({"meetingId":"3","sessionKey":"SECRET"})"},
     "stopConferenceMonitor",
     R"({"sessionKey":"SECRET"})"},
}};

TEST_F(RestChannelTest, OneStopOfSeveralMembersSendsOneRequest) {
  for (const auto& kind : kSeveral) {
    SCOPED_TRACE(kind.start);
    restartAttached();
    giveAuthCookie();
    given(R"({"acdQueues":{"q5":{"id":"5"}}})");
    const bool calls = std::string_view(kind.start) == "monitorCalls";
    // The owner has to be of another kind than the members under test, or the stop would end it as
    // well and close the channel.
    call("owner", calls ? "monitorMeetings" : "monitorCalls", calls ? "{}" : kRestCalls);
    const auto owners_filters = calls ? R"([{"name":"MEETING"}])" : R"([{"name":"CTI"}])";
    accept("owner");
    for (std::size_t index = 0; index < kind.parameters.size(); ++index) {
      call(concat("m", index), kind.start, kind.parameters.at(index));
    }
    // Discards the requests of the joins, so that the check below sees what the stop alone has
    // sent.
    takeRequests();

    call("stop", kind.stop, kind.stop_parameters);
    EXPECT_EQ(resultOf("stop"), "none");
    // One request in place of three: the filters are worked out after all members have left, with
    // no intermediate states such as two queues, then one. What remains is the owner's own filter.
    EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));
    EXPECT_THAT(sentFilters(), IsJson(owners_filters));
    for (std::size_t index = 0; index < kind.parameters.size(); ++index) {
      EXPECT_EQ(resultOf(concat("m", index)), kMonitorCancelled);
    }
    advance(1h);
    // The cancelled members must have left no transaction or timer behind, while the owner goes
    // on.
    EXPECT_THAT(live(), ElementsAre("owner"));
  }
}

}  // namespace
}  // namespace pal::test
