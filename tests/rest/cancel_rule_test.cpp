// After the client's cancel, an operation sends no request of its own and reports no success, whichever of its
// requests was the last to go out.
#include <algorithm>

#include "rest/stack.hpp"
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

// What an operation needs to send all of its requests when every answer succeeds. The answers' results go in turn,
// the last for all that follow.
struct Course {
  std::string_view method;
  std::string_view parameters = "{}";
  std::vector<std::string_view> results = {"{}"};
};

const auto kCourses = std::to_array<Course>({
    {"enableCFU",
     R"({"destinationUri":"202"})",
     {R"([{"id":7,"featName":"CALL_FORWARD_UNCONDITIONAL"},{"id":8,"featName":"CENTRAL_DND"}])",
      R"({"id":7,"status":"INACTIVE"})", "{}"}},
    {"disableCDND",
     "{}",
     {R"([{"id":7,"featName":"CALL_FORWARD_UNCONDITIONAL"},{"id":8,"featName":"CENTRAL_DND"}])",
      R"({"id":8,"status":"ACTIVE"})", "{}"}},
    {"enableNightMode", "{}", {R"({"status":"INACTIVE"})", "{}"}},
    {"disableNightMode", "{}", {R"({"status":"ACTIVE"})", "{}"}},
    {"setUserPresence", R"({"activityLabel":"At lunch"})", {"[]", "{}"}},
    {"agentLogin", R"({"queueId":["1","12"]})"},
    {"agentLogout", R"({"queueId":["1","12"]})"},
    {"modifyMeeting", R"({"meetingId":"7","resetToken":"true","name":"New"})", {R"({"id":"7"})"}},
});

class CancelRuleTest : public RestTest {
 protected:
  struct Seen {
    std::size_t requests = 0;
    Texts after_cancel;
  };

  // Answers every request with success, and cancels once the request numbered `cancel_after` is out.
  Seen play(const Course& run, std::size_t cancel_after) {
    restartAttached();
    call("t", run.method, run.parameters);
    Seen seen;
    for (auto sent = takeRequests(); !sent.empty() && seen.requests < 20; sent = takeRequests()) {
      for (const auto& line : sent) {
        if (seen.requests >= cancel_after) seen.after_cancel.push_back(line);
      }
      for (std::size_t index = 0; index < sent.size(); ++index) {
        if (++seen.requests == cancel_after) cancel("t");
      }
      if (!runtime().isLive("t")) break;
      succeed(run.results[std::min(seen.requests - 1, run.results.size() - 1)], "t");
    }
    return seen;
  }
};

TEST_F(CancelRuleTest, NoRequestAndNoSuccessFollowTheCancel) {
  std::vector<Course> runs(kCourses.begin(), kCourses.end());
  for (const auto& operation : velmor_ostrel::table().operations) {
    if (std::ranges::none_of(kCourses, [&](const Course& run) { return run.method == operation.name; })) {
      runs.push_back({.method = operation.name});
    }
  }
  std::size_t several = 0;
  for (const auto& run : runs) {
    const auto whole = play(run, 0).requests;
    if (whole < 2) {
      EXPECT_TRUE(std::ranges::none_of(kCourses, [&](const Course& row) { return row.method == run.method; }))
          << run.method << " sends " << whole;
      continue;
    }
    ++several;
    for (std::size_t cancel_after = 1; cancel_after <= whole; ++cancel_after) {
      const auto seen = play(run, cancel_after);
      EXPECT_THAT(seen.after_cancel, IsEmpty()) << run.method << " cancelled after request " << cancel_after;
      EXPECT_THAT(resultOf("t"), Not(testing::AnyOf("0", "none", "SUCCESS", "ConnectionError")))
          << run.method << " cancelled after request " << cancel_after;
    }
  }
  EXPECT_GE(several, kCourses.size());
}

}  // namespace
}  // namespace pal::test
