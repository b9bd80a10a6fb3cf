// After the client's cancel, a VoIP operation asks the user agent for nothing of its own but what ends what it began,
// and reports no success, whichever of its steps was the last before the cancel.
#include <algorithm>
#include <array>
#include <deque>
#include <functional>

#include "support/voip_call_test.hpp"
#include "voip/stack.hpp"

namespace pal::test {
namespace {

// What an operation needs to send several requests when the peer makes each of them succeed.
struct Course {
  std::string_view method;
  std::string_view parameters;
  bool active = true;  ///< The account exists, else the operation makes it.
};

// Members that let the other operations of the table, and those that reach it, send what they can.
constexpr std::string_view kCommon =
    R"({"stack":"VOIP","monitorUri":"ann@pbx","callID":"A","heldCall":"B","destinationUri":"201",)"
    R"("originatingUri":"202","buddyUri":"201","sipTransport":"tls","UseSrtp":"true"})";

constexpr auto kCourses = std::to_array<Course>({
    {"consultationCall", R"({"stack":"VOIP","callID":"A","destinationUri":"201"})"},
    {"pickupCall", R"({"stack":"VOIP","destinationUri":"202","originatingUri":"201","callID":"R","clearCall":"own"})"},
    {"transferCall", R"({"stack":"VOIP","callID":"A","destinationUri":"300"})"},
    {"transferCall", R"({"stack":"VOIP","callID":"A","heldCall":"B","holdActiveCall":"true"})"},
    {"alternateCall", R"({"stack":"VOIP","callID":"A","heldCall":"B"})"},
    {"reconnectCall", R"({"stack":"VOIP","callID":"A","heldCall":"B"})"},
    {"conferenceCall", R"({"stack":"VOIP","heldCall":["A","B"],"destinationUri":"300"})"},
});

// The operations that reach the VoIP stack without being in its table.
constexpr auto kReaching = std::to_array<std::string_view>({"enableTLS", "disableTLS", "setSRTP", "switchTransport"});

class VoipCancelRule : public VoipCallTest {
 protected:
  struct Seen {
    std::size_t requests = 0;
    std::size_t steps = 0;  ///< Those that sent requests.
    Texts after_cancel;
    std::string result_at_cancel;
  };

  // Makes every request of "t" succeed, and cancels once the step numbered `cancel_after` has sent its requests.
  Seen play(const Course& run, std::size_t cancel_after) {
    begin();
    setActive("pjsip", run.active);
    given(R"({"server":{"tls":{"sipTlsPort":"5061"}}})");
    taken_ = 0;
    events_.clear();
    Seen seen;
    bool cancelled = false;
    const auto take = [&] {
      std::size_t requests = 0;
      for (const auto& request : takeRequestsOfT()) {
        if (cancelled && !ends(request)) seen.after_cancel.push_back(concat(request.primitive, " after ", act_name_));
        if (!isListening(request)) ++requests;
        respond(request);
      }
      return requests;
    };
    const auto step = [&](const std::function<void()>& act) {
      act();
      const auto requests = take();
      seen.requests += requests;
      if (requests == 0 || ++seen.steps != cancel_after) return;
      seen.result_at_cancel = resultOf("t");
      if (!runtime().isLive("t")) return;
      cancel("t");
      cancelled = true;
      // What its stopping gives stands, like a result before the cancel.
      seen.result_at_cancel = resultOf("t");
      act_name_ = "the cancel";
      take();
    };
    act_name_ = "the call";
    step([&] { call("t", run.method, run.parameters); });
    // A second at a time, so that the peer answers before the timers that wait for it.
    for (int rounds = 0; rounds < 100 && runtime().isLive("t"); ++rounds) {
      if (events_.empty()) {
        act_name_ = "a timer";
        step([&] { advance(1s); });
        continue;
      }
      auto [name, event] = std::move(events_.front());
      events_.pop_front();
      act_name_ = name;
      step([&] { sip(name, event); });
    }
    return seen;
  }

 private:
  using Event = std::pair<std::string, std::string>;

  static std::string_view primitiveOf(const EngineCall& request) { return request.primitive; }

  static bool isListening(const EngineCall& request) {
    const auto primitive = primitiveOf(request);
    return primitive == "listen" || primitive == "stoplisten";
  }

  // What a cancelled operation may still ask for: the requests that end what it began.
  static bool ends(const EngineCall& request) {
    const auto primitive = primitiveOf(request);
    if (primitive == "register") return request.argument.getChildText("renew") == "false";
    if (primitive == "tone") return request.argument.getChildText("tone") == "off";
    return primitive == "hangup" || primitive == "stoplisten" || primitive == "unsubscribe";
  }

  void callNews(std::string_view call_id, std::string_view state, std::string_view members,
                std::string_view name = "CallStateEvent") {
    events_.emplace_back(name, concat('{', members, R"(,"call_id":")", call_id, R"(","state":")", state,
                                      R"(","acc_uri":"sip:200@pbx","remote_uri":"sip:201@pbx","role":"UAC","id":0})"));
  }

  // The peer's events that make the request succeed.
  void respond(const EngineCall& request) {
    const auto primitive = primitiveOf(request);
    const std::string call_id(request.argument.getChild("call_id").textView());
    if (primitive == "make_call") {
      const auto index = concat(R"("id":)", request.returned);
      const auto placed = concat("N", request.returned);
      callNews(placed, "EARLY", concat(index, R"(,"last_status":180)"));
      callNews(placed, "CONFIRMED", concat(index, R"(,"last_status":200)"));
      callNews(placed, "CONFIRMED", concat(index, R"(,"media_status":"ACTIVE")"), "CallMediaStateEvent");
    } else if (primitive == "hold") {
      callNews(call_id, "CONFIRMED", R"("media_status":"LOCAL_HOLD")", "CallMediaStateEvent");
    } else if (primitive == "reinvite" || primitive == "answer_call" || primitive == "feedback_call_state") {
      callNews(call_id, "CONFIRMED", R"("last_status":200,"media_status":"ACTIVE")", "CallMediaStateEvent");
    } else if (primitive == "hangup") {
      callNews(call_id, "DISCONNECTED", R"("last_status":200)");
    } else if (primitive == "xfer" || primitive == "xfer_replaces") {
      callNews(call_id, "CONFIRMED", R"("last_status":200,"last_status_text":"OK")", "TransferStatusEvent");
    } else if (primitive == "register") {
      const bool renew = request.argument.getChildText("renew") != "false";
      events_.emplace_back("RegistrationEvent",
                           concat(R"({"acc_id":1,"status":200,"expiration":)", renew ? "300" : "0", '}'));
    } else if (primitive == "subscribe") {
      const std::string to(request.argument.getChild("To").textView());
      events_.emplace_back("SubscriptionEvent",
                           concat(R"({"subscription":"ACTIVE","uri":")", to, R"(","buddy_uri":")", to, R"("})"));
    }
  }

  // What the user agent has been asked for "t" since the last take, in order.
  std::vector<EngineCall> takeRequestsOfT() {
    std::vector<EngineCall> fresh;
    const auto& all = allCalls();
    for (; taken_ < all.size(); ++taken_) {
      if (all[taken_].id == "t" && all[taken_].engine == scripted::kPjsip) fresh.push_back(all[taken_]);
    }
    return fresh;
  }

  std::size_t taken_ = 0;
  std::deque<Event> events_;
  std::string act_name_;
};

TEST_F(VoipCancelRule, NothingButAnEndingAndNoSuccessFollowTheCancel) {
  std::vector<Course> runs(kCourses.begin(), kCourses.end());
  const auto listed = [&](std::string_view method) {
    return std::ranges::any_of(kCourses, [&](const Course& row) { return row.method == method; });
  };
  for (const auto& operation : pjsip::table().operations) {
    if (listed(operation.name)) continue;
    runs.push_back({operation.name, kCommon});
    runs.push_back({operation.name, kCommon, false});
  }
  for (const auto method : kReaching) runs.push_back({method, kCommon});

  std::size_t several = 0;
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const auto& run = runs[index];
    const auto whole = play(run, 0);
    if (whole.requests < 2) {
      EXPECT_GE(index, kCourses.size()) << run.method << " sends " << whole.requests;
      continue;
    }
    ++several;
    for (std::size_t cancel_after = 1; cancel_after <= whole.steps; ++cancel_after) {
      const auto seen = play(run, cancel_after);
      EXPECT_THAT(seen.after_cancel, IsEmpty()) << run.method << " cancelled after step " << cancel_after;
      if (seen.result_at_cancel != "pending") {
        EXPECT_EQ(resultOf("t"), seen.result_at_cancel) << run.method << " cancelled after step " << cancel_after;
        continue;
      }
      EXPECT_THAT(resultOf("t"), Not(testing::AnyOf("0", "none", "SUCCESS", "E125: Failure 125")))
          << run.method << " cancelled after step " << cancel_after;
    }
  }
  EXPECT_GE(several, kCourses.size());
}

}  // namespace
}  // namespace pal::test
