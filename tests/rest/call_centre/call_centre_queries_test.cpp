/*
 * Checks how call centre queries choose their path, reject parameters, and turn server answers
 * into results and stored sections. A test starts a method under an id, answers its requests in
 * the order they go out, and reads the outcome with answerOf or resultOf. The queue query is a
 * chain: the queue list, the user's own agents and the features are separate requests, with the
 * later ones sent as answers arrive. Stored queues and agent state definitions carry over from one
 * call to the next within a test.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

class CallCentreTest : public RestTest {
 protected:
  // The number is stored without a plus sign, so tests can see it expanded: 4930555000 becomes
  // +4930555000, or 030555000 in national form.
  void giveQueue() { given(R"({"acdQueues":{"q17":{"id":"17","phoneNumbers":{"n":{"e164":"4930555000"}}}}})"); }
};

// The members are views of string literals, so a Case owns no text. The last one is a path in one
// test and a result in the other.
struct Case {
  std::string_view method;
  std::string_view parameters;
  std::string_view expected;
};

TEST_F(CallCentreTest, ChoosesThePath) {
  // The nine seconds make rounding visible. With the clock at 1700000009000, a beginBefore of 19
  // seconds gives exactly 1699999990000, while two hours back would be 1699992809000 and is sent
  // as 1699992800000. A beginAt of 99 falls back to that default, but 100 is taken as a time. An
  // oversized beginBefore ends at 0.
  advance(9s);
  // For key figures an agent id goes before a queue id, and that before a call centre id. A begin
  // displaces the period, and with neither given the period is CURRENT_MONTH.
  for (const auto& [method, parameters, path] : std::initializer_list<Case>{
           {"queryCallCenter", "{}", "callCenter/list"},
           {"queryCallCenter", R"({"callCenterId":"2"})", "callCenter/2"},
           {"queryQueueAgents", R"({"queueID":"17"})", "acdQueue/17/agent"},
           {"queryCallCenterKPIs", "{}", "acdQueue/kpi?period=CURRENT_MONTH"},
           {"queryCallCenterKPIs", R"({"queueId":"17","agentId":"7","period":"DAY","begin":"2023-11-14T22:13:20Z"})",
            "queueAgent/7/kpi?begin=1700000000000"},
           {"queryCallCenterKPIs", R"({"callCenterId":"2","queueID":"17","begin":"To day"})",
            "acdQueue/17/kpi?begin=To%20day"},
           {"queryCallCenterKPIs", R"({"detail":"AGENT","callCenterId":"2","period":"DAY"})",
            "callCenter/2/kpi?period=DAY&detail=AGENT"},
           {"queryQueueCalls", R"({"queueId":"17","beginAt":"99"})",
            "acdQueue/17/callLog?begin=1699992800000&limit=20"},
           {"queryQueueCalls", R"({"queueId":"17","beginAt":"T","beginBefore":"19","limit":"5"})",
            "acdQueue/17/callLog?begin=1699999990000&limit=5"},
           {"queryQueueCalls", R"({"queueId":"17","beginBefore":"99999999999999999999999"})",
            "acdQueue/17/callLog?begin=0&limit=20"},
           {"queryQueueCalls", R"({"queueId":"17","beginAt":"100","callID":["a","b"]})",
            "acdQueue/17/callLog?begin=100&callId=a%2Cb"},
           {"readAcdCallLog",
            R"({"pagingState":"p=","acdId":"17","callID":["a b","c"],"startedAt":"2023-11-14T22:13:20Z",
               "limit":"50","endAt":"5","queueId":"18","other":"x"})",
            "acdCallLog/read?begin=1700000000000&limit=50&end=5&callId=a%20b,c&queueId=17,18&pagingState=p%3D"},
       }) {
    call("q", method, parameters);
    // The call log read encodes each callID on its own and leaves the commas raw, whereas the
    // queue call query encodes the joined list as one value, giving a%2Cb. The log read also
    // merges acdId and queueId into one list.
    EXPECT_THAT(takeRequests(), ElementsAre(concat("GET ", path)));
    respond(R"({"resultCode":"DENIED"})");
    // A DENIED in the body fails only the log read; the other methods of this table finish with 0.
    EXPECT_EQ(resultOf("q"), method == "readAcdCallLog" ? "DENIED" : "0") << path;
  }
}

TEST_F(CallCentreTest, SendsNothingForAMissingOrUnusableValue) {
  // An absent id and an empty one give different errors. When marking entries, one incomplete
  // entry rejects the batch even if another is complete, a queueId must be a single id, and
  // startedAt must be readable as a time.
  for (const auto& [method, parameters, code] : std::initializer_list<Case>{
           {"queryQueueAgents", "{}", "MANDATORY_PARAMETER_MISSING"},
           {"queryQueueCalls", "{}", "MANDATORY_PARAMETER_MISSING"},
           {"queryQueueCalls", R"({"queueId":""})", "EINVAL: empty path segment"},
           {"queryCallCenterKPIs", R"({"agentId":""})", "EINVAL: empty path segment"},
           {"markAcdCallLogAsSeen",
            R"({"acdCallLogIds":{"e":[{"callId":"a","queueId":"1","startedAt":"5"},{"callId":"b"}]}})",
            "MANDATORY_PARAMETER_MISSING"},
           {"markAcdCallLogAsSeen", R"({"acdCallLogIds":{"e":{"callId":"a","queueId":"1,2","startedAt":"5"}}})",
            "MANDATORY_PARAMETER_MISSING"},
           {"markAcdCallLogAsSeen", R"({"acdCallLogIds":{"e":{"callId":"a","queueId":"1","startedAt":"Today"}}})",
            "MANDATORY_PARAMETER_MISSING"},
       }) {
    call("q", method, parameters);
    EXPECT_EQ(resultOf("q"), code) << parameters;
  }
  // Requests pile up until taken, so this one check covers all rows above.
  EXPECT_THAT(takeRequests(), IsEmpty());
}

TEST_F(CallCentreTest, ListsQueuesWithTheOwnAgentStateAndThenTheFeatures) {
  call("d", "queryAgentStateDefinitions");
  succeed(R"([{"state":"ON_BREAK","label":"Coffee"},{"label":"none"}])");
  EXPECT_THAT(takePersisted(), ElementsAre("agentStateDefs"));
  // This refused answer carries an empty list, which must not replace the stored definitions: the
  // label "Coffee" is still needed below.
  call("d", "queryAgentStateDefinitions");
  respond(R"({"resultCode":"DENIED","result":[]})");
  EXPECT_EQ(resultOf("d"), "DENIED");

  call("q", "queryAcdQueue");
  // The three answers belong to the queue list, the agent list and the features, in that order.
  // Four queue items and one feature give four callQueue children, while the store is keyed by id
  // and holds q17 and q18 once each.
  succeed(R"([{"id":17,"phoneNumbers":[{"e164":"4930555000"},{"type":"INTERNAL","internal":"500"}]},
              {"id":18},{"id":18},{}])");
  succeed(R"([{"id":7,"queueId":17,"agentLoggedIn":true,"wrapUpTime":30,"state":{"state":"ON_BREAK","device":"d"}},
              {"queueId":18,"state":{"state":"CUSTOM1"}}])");
  succeed(R"([{"featId":9,"featStatus":"ACTIVE"}])");
  EXPECT_THAT(takeRequests(), ElementsAre("GET agentStateDef/list", "GET agentStateDef/list", "GET acdQueue/list",
                                          "GET queueAgent/list", "GET feat/callQueue"));

  const auto first = answerOf("q").getFirstChild();
  EXPECT_EQ(childNames(answerOf("q")), Texts(4, "callQueue"));
  first.removeChild("phoneNumbers");
  EXPECT_THAT(first, Is(R"({"id":"17","acdQueueId":"17","acdGroupNumber":"500","agentId":"7","agentState":"ON_BREAK",
      "agentStateLabel":"Coffee","agentDevice":"d","agentWrapUpTime":"30","agentLoggedIn":"true",
      "allowStateChange":"false"})"));
  // No definition is stored for CUSTOM1, so the state name serves as its own label.
  EXPECT_THAT(first.getNextChild(), Has(R"({"agentStateLabel":"CUSTOM1","allowStateChange":"true"})"));
  EXPECT_THAT(childNames(section("acdQueues")), ElementsAre("q17", "q18"));
  EXPECT_EQ(section("acdQueues").getChildText("q17", "agentId"), "7");
}

TEST_F(CallCentreTest, TheQueueQueryOutlivesHttpErrorsUntilTheFeatures) {
  giveQueue();
  call("q", "queryAcdQueue", R"({"queueID":"18"})");
  succeed(R"({"id":18})");
  // This error hits the agent request. The query goes on without agent data and still delivers the
  // queue.
  httpError("500 Broken");
  succeed("[]");
  EXPECT_THAT(answerOf("q"), Is(R"({"callQueue":{"id":"18","acdQueueId":"18"}})"));

  call("q", "queryAcdQueue");
  // After a failed list a single further request follows, and its error becomes the result. The
  // stored q18 survives the failure.
  httpError("500 Broken");
  httpError("503 Busy");
  EXPECT_EQ(resultOf("q"), "503 Busy");
  EXPECT_THAT(childNames(section("acdQueues")), ElementsAre("q18"));

  call("q", "queryAcdQueue");
  // The list request is already out, so the refused submit hits the follow-up sent when the list
  // arrives. The result is an error, yet the queue read before it stays in the answer.
  returns("velmor_ostrel.submit", {-1});
  succeed(R"([{"id":19}])");
  EXPECT_EQ(resultOf("q"), "ConnectionError");
  EXPECT_TRUE(answerOf("q").hasChild("callQueue"));
}

TEST_F(CallCentreTest, StoresOnlyTheUsersOwnAgentId) {
  giveQueue();
  constexpr auto kAgents =
      R"([{"id":7,"queueId":17,"userId":42,"state":{"state":"WRAP_UP"}},{"id":8,"queueId":17},{}])";
  call("a", "queryQueueAgents", R"({"queueId":"17"})");
  succeed(kAgents);
  EXPECT_THAT(answerOf("a"), Is(R"({"agent":[{"id":"7","queueId":"17","userId":"42",
      "state":{"state":"WRAP_UP","stateLabel":"WRAP_UP"}},{"id":"8","queueId":"17"}]})"));

  // Without a user id no agent can be the user's own. Agent 8 has no userId either, and two absent
  // values must not count as a match, or 8 would overwrite the stored 7.
  section("user").removeChild("id");
  call("a", "queryQueueAgents", R"({"queueId":"17"})");
  succeed(kAgents);
  EXPECT_EQ(section("acdQueues").getChildText("q17", "agentId"), "7");
}

TEST_F(CallCentreTest, NamesKeyFiguresAfterTheirTargets) {
  call("k", "queryCallCenterKPIs");
  // The target type names both the element and its id member: QUEUE gives queueId, AGENT gives
  // userId, and CC keeps the general refId. Values without a name and details without a type are
  // dropped.
  succeed(R"({"target":{"type":"QUEUE","ref":17},"from":5,"values":[{"name":"calls","value":3},{"value":4}],
      "details":[{"target":{"type":"AGENT","ref":42}},{"target":{"type":"CC","ref":2}},{"target":{}}]})");
  EXPECT_THAT(answerOf("k"), Is(R"({"queueKPIs":{"queueId":"17","target":{"type":"QUEUE","ref":"17"},"from":"5",
      "values":{"calls":{"name":"calls","value":"3"}},
      "details":{"agentKPIs":{"userId":"42","target":{"type":"AGENT","ref":"42"}},
                 "ccKPIs":{"refId":"2","target":{"type":"CC","ref":"2"}}}}})"));
}

TEST_F(CallCentreTest, ReportsWaitingCallsWithTheQueueAsCalledParty) {
  restartAttached({.without = {"pjsip"}});
  giveQueue();
  // Only "a" is both waiting and tied to a queue: "b" is already answered and "c" names no queue.
  constexpr auto kCalls = R"([{"callId":"a","queueId":17,"startedAt":1000,"endedAt":"","state":"OFFERED"},
      {"callId":"b","queueId":17,"state":"ANSWERED"},{"callId":"c","state":"QUEUED"}])";
  call("c", "queryQueueCalls", R"({"queueId":"17"})");
  succeed(kCalls);
  EXPECT_THAT(answerOf("c"), Is(R"({"call":{"callID":"a","deviceID":"17",
      "originatingUri":"sip:anonymous@anonymous.invalid","destinationUri":"sip:+4930555000@pbx.example",
      "destinationNumber":"+4930555000","destinationNational":"030555000","callDirection":"INBOUND",
      "startedAt":"1970-01-01T00:00:01.000Z","startedAtMillis":"1000","endedAt":"","state":"OFFERED"}})"));

  // Asking by callID lifts the limit to waiting calls. The same data now gives two calls although
  // only "b" was named, so the answer is not narrowed by id here.
  call("c", "queryQueueCalls", R"({"queueId":"17","callID":"b"})");
  succeed(kCalls);
  EXPECT_THAT(childNames(answerOf("c")), ElementsAre("call", "call"));
}

TEST_F(CallCentreTest, ReadsAPageOfTheLog) {
  call("l", "readAcdCallLog");
  // The empty item is dropped, and an empty calledNum is kept but yields no destination members.
  succeed(R"({"pagingState":"p",
      "data":[{"startedAt":1000,"callId":"a","queueId":17,"callingNum":"202","calledNum":""},{}]})");
  EXPECT_THAT(answerOf("l"), Is(R"({"acdCallLog":{"acdCallLogEntry":{"startedAt":"1970-01-01T00:00:01.000Z",
      "callId":"a","queueId":"17","callingNum":"202","calledNum":"","startedAtMillis":"1000",
      "originatingUri":"sip:202@pbx.example","originatingNumber":"202"}},"paging":{"pagingState":"p"}})"));

  call("l", "readAcdCallLog");
  succeed(R"({"data":[]})");
  EXPECT_EQ(resultOf("l"), "EmptyResponse");
}

TEST_F(CallCentreTest, MarksLogEntriesAsSeen) {
  // Either spelling of the call id and either form of the time is accepted. The queue id is sent
  // as a number, so 017 becomes 17.
  call("s", "markAcdCallLogAsSeen", R"({"acdCallLogIds":{"e":[
      {"callID":"1","queueId":"017","startedAt":"2023-11-14T22:13:20Z"},
      {"callId":"b","queueId":"18","startedAtMillis":"5"}]}})");
  EXPECT_EQ(lastRequest().line, "PUT acdCallLog/seen");
  EXPECT_THAT(lastRequest().body, IsJson(R"([{"callId":"1","queueId":17,"startedAt":1700000000000},
      {"callId":"b","queueId":18,"startedAt":5}])"));
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("s"), "DENIED");
}

TEST_F(CallCentreTest, AJsonNullIsNoValue) {
  given(R"({"acdQueues":{"q17":{"id":"17","phoneNumbers":{"n":{"type":"INTERNAL","internal":"500"}}}},
            "agentStateDefs":{"agentStateDefinition":{"agentState":"ON_BREAK"}}})");
  for (const auto* query : {"queryAcdQueue", "queryAgentStateDefinitions"}) {
    call(query, query);
    succeed("null");
  }
  // A null answer is no list at all. Treating it as an empty one would clear what is stored.
  EXPECT_TRUE(section("acdQueues").hasChildren());
  EXPECT_TRUE(section("agentStateDefs").hasChildren());

  call("calls", "queryQueueCalls", R"({"queueId":"17"})");
  succeed(R"([{"callId":"c","queueId":17,"state":"QUEUED","callingNum":null,"calledNum":null}])");
  // A null number counts as absent: the caller becomes anonymous and the called party falls back
  // to the queue's internal number, 500.
  EXPECT_THAT(answerOf("calls"),
              Has(R"({"call":{"originatingUri":"sip:anonymous@anonymous.invalid","destinationNumber":"500"}})"));

  call("figures", "queryCallCenterKPIs");
  // A null type drops the first figure. A null ref only leaves out queueId, and a null name leaves
  // an empty "values" element.
  succeed(R"([{"target":{"type":null}},{"target":{"type":"QUEUE","ref":null},"values":[{"name":null}]}])");
  EXPECT_THAT(childNames(answerOf("figures")), ElementsAre("queueKPIs"));
  EXPECT_THAT(childNames(answerOf("figures").getChild("queueKPIs")), ElementsAre("target", "values"));

  call("queues", "queryAcdQueue");
  succeed(R"([{"id":17}])");
  succeed(R"([{"id":5,"queueId":17,"wrapUpTime":null,"state":{"state":null,"device":null}}])");
  succeed("[]");
  EXPECT_THAT(childNames(answerOf("queues").getChild("callQueue")),
              ElementsAre("id", "acdQueueId", "agentId", "allowStateChange"));
}

}  // namespace
}  // namespace pal::test
