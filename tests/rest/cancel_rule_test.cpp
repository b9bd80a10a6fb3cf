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

// A conference's session, found through its meeting.
constexpr std::string_view kMeeting = R"({"meetingId":"7"})";
const std::vector<std::string_view> kSessionOfMeeting = {
    R"({"id":"7","meetingToken":"tok"})",
    R"({"sessionKey":"k","sipCredentials":{"destination":"300"}})",
    "{}",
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
    {"modifyFunctionKeys", R"({"functionKey":{"id":"1","label":"New"}})", {R"([{"id":1,"label":"Old"}])", "{}"}},
    {"modifyContactGroup",
     R"({"contactGroupName":"G","insert":{"contactId":"9","favoriteNumberType":"home"}})",
     {R"([{"id":5,"name":"G","entries":[]}])", "[]"}},
    {"renameContactGroup", R"({"contactGroupName":"G","newGroupName":"H"})", {R"([{"id":5,"name":"G"}])", "{}"}},
    {"deleteContactGroup", R"({"contactGroupName":"G"})", {R"([{"id":5,"name":"G"}])", "{}"}},
    {"markAsReadUmsMessage", R"({"id":"3"})", {R"({"id":3,"flag":"NEW"})", "{}"}},
    {"modifyAddressBookEntry", R"({"entry":{"id":"4","firstName":"Bo"}})", {R"({"id":4,"firstName":"Al"})", "{}"}},
    {"uploadUserPicture", R"({"pictureData":"AAAA"})", {R"({"id":42})", "{}"}},
    {"queryConference", kMeeting, kSessionOfMeeting},
    {"queryConferenceParticipants", kMeeting, kSessionOfMeeting},
    {"queryConferenceSession", kMeeting, kSessionOfMeeting},
    {"inviteToConferenceCall", R"({"meetingId":"7","destinationUri":"300"})", kSessionOfMeeting},
    {"migrateToConferenceCall", R"({"meetingId":"7","callID":"A"})", kSessionOfMeeting},
});

class CancelRuleTest : public RestTest {
 protected:
  struct Seen {
    std::size_t requests = 0;
    std::size_t steps = 0;
    Texts after_cancel;
  };

  // Answers every request with success, and cancels once the step numbered `cancel_after` has sent its requests.
  // What one step sends goes out before a cancel can come between.
  Seen play(const Course& run, std::size_t cancel_after) {
    restartAttached();
    call("t", run.method, run.parameters);
    Seen seen;
    for (auto sent = takeRequests(); !sent.empty() && seen.steps < 20; sent = takeRequests()) {
      if (cancel_after > 0 && seen.steps >= cancel_after) {
        seen.after_cancel.insert(seen.after_cancel.end(), sent.begin(), sent.end());
      }
      seen.requests += sent.size();
      if (++seen.steps == cancel_after) cancel("t");
      if (!runtime().isLive("t")) break;
      succeed(run.results[std::min(seen.steps - 1, run.results.size() - 1)], "t");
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
    const auto whole = play(run, 0);
    if (whole.requests < 2) {
      EXPECT_TRUE(std::ranges::none_of(kCourses, [&](const Course& row) { return row.method == run.method; }))
          << run.method << " sends " << whole.requests;
      continue;
    }
    ++several;
    for (std::size_t cancel_after = 1; cancel_after <= whole.steps; ++cancel_after) {
      const auto seen = play(run, cancel_after);
      EXPECT_THAT(seen.after_cancel, IsEmpty()) << run.method << " cancelled after step " << cancel_after;
      EXPECT_THAT(resultOf("t"), Not(testing::AnyOf("0", "none", "SUCCESS", "ConnectionError")))
          << run.method << " cancelled after step " << cancel_after;
    }
  }
  EXPECT_GE(several, kCourses.size());
}

}  // namespace
}  // namespace pal::test
