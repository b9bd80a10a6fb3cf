// After the client's cancel, a CSTA operation sends no request of its own but what ends what it began, and reports no
// success, whichever of its requests was the last to go out.
#include <algorithm>
#include <array>

#include "csta/stack.hpp"
#include "csta_test.hpp"

namespace pal::test {
namespace {

// What an operation needs to send several requests when every answer succeeds.
struct Course {
  std::string_view method;
  std::string_view parameters;
  bool open = true;  ///< The session is open, else the operation opens it.
};

// Members that let the other operations of the table send what they can.
constexpr std::string_view kCommon = R"("callID":"7","heldCall":"8","destinationUri":"203","monitorUri":"201")";

constexpr auto kCourses = std::to_array<Course>({
    {"makeCall", R"("originatingUri":"201","destinationUri":"202")", false},
    {"makeCall", R"("originatingUri":"201","destinationUri":"202")"},
    {"consultationCall", R"("callID":"7","destinationUri":"203")"},
    {"pickupCall", R"("originatingUri":"300","destinationUri":"202","pickupDeviceUri":"201")"},
    {"answerCall", R"("callID":"8","callToBeHeld":"7")"},
    {"monitorCalls", R"("monitorUri":"201")", false},
    {"clearCall", R"("callID":"7")", false},
    {"cancelCall", R"("callID":"7")", false},
});

// The requests that a cancelled operation may still send.
constexpr auto kEnding = std::to_array<std::string_view>({"MonitorStop", "ClearConnection"});

class CstaCancelRule : public CstaTest {
 protected:
  struct Seen {
    std::size_t requests = 0;
    Texts after_cancel;
  };

  // A session that the operation opens itself, and a call 7 of the user's phone.
  void prepare(bool open) {
    begin();
    setActive("sipcsta", open);
    given(R"({"csta":{"supportedServices":"","calls":{"7":{"callID":"7","deviceID":"sip:201@pbx"}}},)"
          R"("featureCodes":{"PICKUP_CALL":"8"}})");
  }

  // Answers every request of "t" with success, and cancels once the request numbered `cancel_after` is out.
  Seen play(const Course& run, std::size_t cancel_after) {
    prepare(run.open);
    ask("t", run.method, run.parameters);
    Seen seen;
    for (auto& [primitive, taken] : taken_) taken = 0;
    bool cancelled = false;
    for (int round = 0; round < 20; ++round) {
      const auto sent = takeRequestsOfT();
      if (sent.empty()) break;
      // What goes out in one step goes out before a cancel can come between.
      for (const auto& request : sent) {
        const std::string name(request.invite ? std::string_view("INVITE") : request.argument.getName());
        if (cancelled && std::ranges::count(kEnding, name) == 0) seen.after_cancel.push_back(name);
        ++seen.requests;
      }
      if (!cancelled && seen.requests >= cancel_after && cancel_after > 0) {
        cancel("t");
        cancelled = true;
      }
      for (const auto& request : sent) {
        if (request.primitive != "submit" || !runtime().isLive("t")) continue;
        if (request.invite) {
          answer("t", "RequestSystemStatusResponse");
        } else {
          const auto service = request.argument.getName();
          answer("t", concat(service, "Response"), answerMembers(service));
        }
      }
    }
    advance(48h);
    return seen;
  }

 private:
  // The members of a successful answer to each request that needs some.
  static std::string answerMembers(std::string_view service) {
    if (service == "MonitorStart") return R"("monitorCrossRefID":"x1")";
    if (service == "MakeCall") return connection("callingDevice", "7");
    if (service == "ConsultationCall") return connection("initiatedCall", "9");
    return {};
  }

  // The submits and listens of "t" since the last take.
  std::vector<EngineCall> takeRequestsOfT() {
    std::vector<EngineCall> fresh;
    for (auto& [primitive, taken] : taken_) {
      const auto calls = callsOf(primitive);
      for (; taken < calls.size(); ++taken) {
        if (calls[taken].id == "t") fresh.push_back(calls[taken]);
      }
    }
    return fresh;
  }

  std::array<std::pair<std::string_view, std::size_t>, 2> taken_{{{"sipcsta.submit", 0}, {"sipcsta.listen", 0}}};
};

TEST_F(CstaCancelRule, NoRequestButAnEndingAndNoSuccessFollowTheCancel) {
  std::vector<Course> runs(kCourses.begin(), kCourses.end());
  for (const auto& operation : sipcsta::table().operations) {
    if (std::ranges::none_of(kCourses, [&](const Course& row) { return row.method == operation.name; })) {
      runs.push_back({operation.name, kCommon, false});
      runs.push_back({operation.name, kCommon, true});
    }
  }
  std::size_t several = 0;
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const auto& run = runs[index];
    const auto method = run.method;
    const auto whole = play(run, 0).requests;
    if (whole < 2) {
      EXPECT_GE(index, kCourses.size()) << method << " sends " << whole;
      continue;
    }
    ++several;
    for (std::size_t cancel_after = 1; cancel_after <= whole; ++cancel_after) {
      const auto seen = play(run, cancel_after);
      EXPECT_THAT(seen.after_cancel, IsEmpty()) << method << " cancelled after request " << cancel_after;
      EXPECT_THAT(resultOf("t"), Not(testing::AnyOf("0", "none", "SUCCESS", "ConnectionError")))
          << method << " cancelled after request " << cancel_after;
    }
  }
  EXPECT_GE(several, kCourses.size());
}

}  // namespace
}  // namespace pal::test
