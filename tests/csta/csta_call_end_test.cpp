// Every road by which the stack learns that a call is over, against every kind of transaction that follows the call.
#include "csta_test.hpp"

namespace pal::test {
namespace {

class CstaCallEnd : public CstaTest {
 protected:
  // A call from 300 that rings at the user's phone, 201.
  void ringing() {
    event("DeliveredEvent",
          connection("connection", "7") + party("callingDevice", "300") + party("calledDevice", "201"));
  }

  std::size_t countOf(std::string_view id, std::string_view name) {
    const auto reports = reportsOf(id);
    return static_cast<std::size_t>(std::ranges::count(reports, name, &Report::name));
  }
};

TEST_F(CstaCallEnd, EveryRoadEndsEveryFollower) {
  struct Road {
    const char* what;
    std::function<void()> end;
    std::size_t monitor_reports = 1;  ///< The stack's own clearing waits for the server's event to tell the monitor.
  };
  const std::initializer_list<Road> roads = {
      {"its own event",
       [&] {
         event("ConnectionClearedEvent", connection("droppedConnection", "7") + party("releasingDevice", "201"));
       }},
      {"the peer's end",
       [&] {
         event("ConnectionClearedEvent", connection("droppedConnection", "7", "300") + party("releasingDevice", "300"));
       }},
      {"a snapshot that no longer lists it",
       [&] {
         association()
             .getChild("csta", "supportedServices")
             .appendChild(elementOf(R"({"snapshotDevice":""})", "snapshotServList"));
         advance(840s);
         answer("m", "SnapshotDeviceResponse", R"("crossRefIDorSnapshotData":{"snapshotData":""})");
       }},
      {"a clearing that the server answers without an event",
       [&] {
         ask("e", "clearCall", R"("callID":"7")");
         answer("e", "ClearConnectionResponse");
         advance(150ms);
       },
       0},
      {"a transfer away",
       [&] {
         event("TransferedEvent", connection("primaryOldCall", "7") + party("transferringDevice", "201") +
                                      party("transferredToDevice", "400"));
       }},
      {"a pickup elsewhere",
       [&] {
         event("DivertedEvent", connection("connection", "7") + party("divertingDevice", "201") +
                                    party("newDestination", "202") + R"(,"cause":"callPickup")");
       }},
  };
  const std::initializer_list<std::pair<const char*, const char*>> followers = {
      {"monitorCalls", ""},
      {"makeCall", ""},
      {"adoptCall", R"("callID":"7")"},
      {"answerCall", R"("callID":"7")"},
      {"acceptTransfer", R"("callID":"7")"},
  };
  for (const auto& [what, end, monitor_reports] : roads) {
    for (const auto& [method, members] : followers) {
      const auto row = concat(what, ", ", method);
      begin();
      startMonitor();
      ringing();
      const std::string_view kind = method;
      if (kind == "makeCall") {
        dial("f");
        answer("f", "MakeCallResponse", connection("callingDevice", "7"));
      } else if (kind != "monitorCalls") {
        ask("f", method, members);
      }
      takeProgress("m");
      takeProgress("f");

      end();
      EXPECT_EQ(countOf("m", "ConnectionCleared"), monitor_reports) << row;
      EXPECT_TRUE(section("csta").getChild("calls").hasChild("7", "formerCallID")) << row;
      if (kind == "monitorCalls") continue;

      // A transfer is reported as such, and then as the end of the call that was transferred.
      const auto seen = takeProgress("f");
      EXPECT_EQ(std::ranges::count(seen, "ConnectionCleared"), 1) << row << ": " << testing::PrintToString(seen);
      if (kind == "answerCall") answer("f", "AnswerCallResponse");
      EXPECT_THAT(takeProgress("f"), IsEmpty()) << row;
      advance(150s);
      EXPECT_THAT(live(), ElementsAre("m")) << row;
    }
  }
}

// The last monitor stops and its session ends for good: each follower hears of it as a loss, once, and ends, and the
// call is forgotten.
TEST_F(CstaCallEnd, ASessionThatEndsForGoodEndsTheCallsFollowedInIt) {
  const std::initializer_list<std::pair<const char*, const char*>> followers = {
      {"makeCall", ""},
      {"adoptCall", R"("callID":"7")"},
      {"answerCall", R"("callID":"7")"},
      {"acceptTransfer", R"("callID":"7")"},
  };
  for (const auto& [method, members] : followers) {
    SCOPED_TRACE(method);
    begin();
    startMonitor();
    ringing();
    if (std::string_view(method) == "makeCall") {
      dial("f");
      answer("f", "MakeCallResponse", connection("callingDevice", "7"));
    } else {
      ask("f", method, members);
      if (std::string_view(method) == "answerCall") answer("f", "AnswerCallResponse");
    }
    takeProgress("f");

    cancel("m");
    answer("m", "MonitorStopResponse");
    answerBye("m");
    advance(150s);
    EXPECT_TRUE(section("csta").getChild("calls").hasChild("7", "formerCallID"));
    EXPECT_LE(std::ranges::count(takeProgress("f"), "ConnectionError"), 1);
    EXPECT_THAT(live(), IsEmpty());
  }
}

}  // namespace
}  // namespace pal::test
