// The fixture of the CSTA tests: a user whose desk phone is extension 201, and a server that has told its features.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/layer_test.hpp"

namespace pal::test {

class CstaTest : public LayerTest {
 protected:
  CstaTest() { begin(); }

  /// Starts afresh, with further members for the server section.
  void begin(std::string_view settings = {}) {
    restart();
    submits_taken_ = 0;
    given(concat(R"({"identification":{"username":"201","domain":"pbx"},"csta":{"supportedServices":""},)",
                 R"("domain":{"countryCode":"49","areaCode":"30"},)",
                 R"("server":{"cstaServer":"csta.pbx","cstaServerPort":"5060")", settings.empty() ? "" : ",", settings,
                 "}}"));
  }

  /// Calls an operation of the CSTA stack with the given members as its parameters.
  void ask(std::string_view id, std::string_view method, std::string_view members = {}) {
    call(id, method, concat(R"({"stack":"CSTA")", members.empty() ? "" : ",", members, '}'));
  }

  void answer(std::string_view id, std::string_view name, std::string_view members = {}) {
    csta(name, concat('{', members, '}'), id);
  }

  void sipError(std::string_view id, std::string_view status, std::string_view method = "INFO") {
    answer(id, "SIPErrorResponse", concat(R"("status":")", status, R"(","CSeq":"2 )", method, '"'));
  }

  void answerBye(std::string_view id) { answer(id, "SIPEmptyResponse", R"("status":"200 OK","CSeq":"3 BYE")"); }
  void loseSession(std::string_view members = {}) { csta("TransportDisconnected", concat('{', members, '}')); }

  void event(std::string_view name, std::string_view members, std::string_view monitor = "x1") {
    csta("event", concat(R"({"event":")", name, R"(","monitorCrossRefID":")", monitor, R"(",)", members, '}'));
  }

  static std::string connection(std::string_view role, std::string_view call_id, std::string_view number = "201") {
    return concat('"', role, R"(":{"callID":")", call_id, R"(","deviceID":"sip:)", number, R"(@pbx"})");
  }

  /// A further member of an event.
  static std::string party(std::string_view role, std::string_view number) {
    return concat(R"(,")", role, R"(":{"deviceIdentifier":"sip:)", number, R"(@pbx"})");
  }

  void confirmMonitor(std::string_view id, std::string_view cross_ref_id) {
    answer(id, "MonitorStartResponse", concat(R"("monitorCrossRefID":")", cross_ref_id, '"'));
  }

  /// A running device monitor in an open session, with nothing left to take.
  void startMonitor(std::string_view id = "m", std::string_view number = "201", std::string_view cross_ref_id = "x1") {
    setActive("sipcsta");
    ask(id, "monitorCalls", concat(R"("monitorUri":")", number, '"'));
    confirmMonitor(id, cross_ref_id);
    takeSent();
    takeCalls();
  }

  /// Answers the monitor's INVITE and the MonitorStart that follows.
  void restoreMonitor(std::string_view cross_ref_id = "x2") {
    answer("m", "RequestSystemStatusResponse");
    confirmMonitor("m", cross_ref_id);
  }

  void dial(std::string_view id = "c", std::string_view more = {}) {
    ask(id, "makeCall", concat(R"("originatingUri":"201","destinationUri":"202")", more));
  }

  /// A makeCall of a monitored phone that the server has taken.
  void placeCall(std::string_view id = "c", std::string_view call_id = "7") {
    dial(id);
    answer(id, "MakeCallResponse", connection("callingDevice", call_id));
    takeSent();
    takeProgress(id);
  }

  /// The services submitted since the last take, with "INVITE" for a request that opens the session.
  Texts takeSent() {
    const auto submits = callsOf("sipcsta.submit");
    Texts names;
    for (; submits_taken_ < submits.size(); ++submits_taken_) {
      const auto& submit = submits[submits_taken_];
      names.emplace_back(submit.invite ? "INVITE" : submit.argument.getName());
    }
    return names;
  }

  Element lastSent() const { return lastCall("sipcsta.submit").argument; }

  /// Lets all timers run out.
  void expectQuietEnd() {
    takeSent();
    advance(48h);
    EXPECT_THAT(takeSent(), IsEmpty());
    EXPECT_THAT(live(), IsEmpty());
    EXPECT_THAT(log(), Not(HasSubstr("nothing holds")));
  }

 private:
  std::size_t submits_taken_ = 0;
};

/// The choices of a random sequence test: numbers, fresh ids and the calls that the server has named so far.
class RandomChoices {
 protected:
  void seedChoices(std::uint32_t seed) {
    random_.seed(seed);
    calls_.clear();
    next_id_ = 0;
  }

  std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
  template <typename T>
  const T& pickFrom(const std::vector<T>& items) {
    return items[pick(items.size())];
  }

  std::string newId(std::string_view kind) { return concat(kind, ++next_id_); }
  std::string knownCall() { return calls_.empty() ? "9" : pickFrom(calls_); }

  std::mt19937 random_;
  std::vector<std::string> calls_;
  int next_id_ = 0;
};

/// Plays the seeds of one shard of a random sequence test through `play(seed, trace)`, which names the rule that a
/// sequence broke or is empty. A shard stops at its third failing seed. With PAL_CSTA_SEED set, the first shard plays
/// that seed alone, with a trace of its steps.
template <class Play>
void playShard(std::uint32_t shard, std::uint32_t shards, std::uint32_t seeds, const Play& play) {
  if (const char* replay = std::getenv("PAL_CSTA_SEED")) {
    const auto seed = static_cast<std::uint32_t>(std::strtoul(replay, nullptr, 10));
    if (shard == 0) {
      EXPECT_EQ(play(seed, true), "") << "seed " << seed;
    }
    return;
  }
  int failures = 0;
  const auto first = 1 + shard * (seeds / shards);
  for (auto seed = first; seed < first + seeds / shards && failures < 3; ++seed) {
    if (const std::string fault = play(seed, false); !fault.empty()) {
      ADD_FAILURE() << "seed " << seed << ": " << fault;
      ++failures;
    }
  }
}

}  // namespace pal::test
