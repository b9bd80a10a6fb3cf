// Random sequences of what clients, the server and the transport do to the CSTA session, with the rules that must
// hold after every step. A failing sequence names its seed; PAL_CSTA_SEED replays one seed with a trace of its steps.
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "csta_test.hpp"

namespace pal::test {
namespace {

// In shards, so that the test runner spreads them over its workers.
constexpr std::uint32_t kSeeds = 10'000;
// Also the end of the parameter range below, so that each shard from 0 to 9 has its test.
constexpr std::uint32_t kShards = 10;
constexpr int kSteps = 24;

// A request that the transport has taken and that nobody has answered yet.
struct OpenRequest {
  // The transaction to which the answer has to be addressed.
  std::string id;
  std::string service;  // Empty for a BYE.
  // An opening also carries a service, so the name alone does not tell it from a request within
  // the session.
  bool invite = false;
};

// What a step may do to the session. After a Quiet step the session must not have closed if more
// than one transaction was live; check treats the other two alike.
enum class Cause : std::uint8_t { Quiet, SessionFault, Release };

// Keeps its own picture of the transport, drawn only from the engine calls that the layer made,
// and holds the layer against it. play repeats one cycle: randomStep acts as client, server or
// clock, then check reads the new engine calls through noteCalls and tests the rules. The first
// broken rule ends the sequence; an unbroken one goes on to finish, which detaches and looks for
// leftovers.
class CstaSessionModel : public CstaTest, protected RandomChoices, public testing::WithParamInterface<std::uint32_t> {
 protected:
  // Plays one sequence. Gives the first rule broken, or nothing.
  std::string play(std::uint32_t seed, bool trace) {
    begin();
    // A second server, so that losses can also swap servers.
    association().getChild("server").replaceText("cstaServer2", "spare.pbx");
    reset(seed);
    for (int step = 0; step < kSteps && fault_.empty(); ++step) {
      // Counted before the step, as the step itself may end transactions.
      const auto live_before = live().size();
      const auto cause = randomStep();
      if (trace) std::cerr << "step " << step << ": " << done_ << '\n';
      check(cause, live_before);
    }
    if (fault_.empty()) finish();
    if (trace) std::cerr << log();
    return fault_;
  }

 private:
  void reset(std::uint32_t seed) {
    seedChoices(seed);
    open_.clear();
    detaches_.clear();
    told_.clear();
    openers_.clear();
    listening_.clear();
    followers_.clear();
    ended_call_.clear();
    fault_.clear();
    // Counting from 0 relies on begin having started a new list of engine calls.
    processed_ = 0;
    session_open_ = false;
    answered_opening_ = false;
    released_ = false;
    byes_by_detach_.clear();
  }

  Cause randomStep() {
    // The weights favour answers, 5 of 20, and time, the 4 numbers from 16 to 19 that fall to
    // default, so that sequences get past the opening.
    switch (pick(20)) {
      case 0:
      case 1: {
        const auto id = newId("m");
        done_ = concat("monitorCalls ", id);
        // With just two devices, monitors often share one, and a later stop often finds something
        // to stop.
        ask(id, "monitorCalls", pick(2) == 0 ? R"("monitorUri":"201")" : R"("monitorUri":"202")");
        return Cause::Quiet;
      }
      case 2:
        done_ = "stopMonitor";
        ask(newId("s"), "stopMonitor", pick(2) == 0 ? R"("monitorUri":"201")" : R"("monitorUri":"202")");
        return Cause::Release;
      case 3: return cancelSomething();
      case 4: {
        const auto id = newId("c");
        done_ = concat("makeCall ", id);
        dial(id);
        return Cause::Quiet;
      }
      case 5: return callOperation();
      case 6:
      case 7:
      case 8:
      case 9:
      case 10: return answerSomething();
      case 11: return answerBye();
      case 12: {
        done_ = "TransportDisconnected";
        loseSession(pick(2) == 0 ? R"("timestamp":"t")" : "");
        // Requests on the lost connection get no answer any more. An opening that the loss sets
        // off is not affected, as check adds it afterwards.
        open_.clear();
        return Cause::SessionFault;
      }
      case 13: {
        const auto id = newId("d");
        done_ = concat("detach ", id);
        detaches_.push_back(id);
        call(id, "detach");
        return Cause::Release;
      }
      case 14: return clearEvent();
      case 15: {
        done_ = "a submit refused";
        // This only arranges the refusal; it strikes a submit made in a later step.
        returns("sipcsta.submit", {-5});
        return Cause::Quiet;
      }
      default: {
        // 1 s is the first retry delay, 41 s covers an unanswered opening and that delay, and 900
        // s is the longest delay and also passes the poll after 840 s.
        static constexpr std::array kSpans = {1s, 10s, 41s, 900s};
        const auto span = kSpans[pick(kSpans.size())];
        done_ = concat("advance ", span.count());
        advance(span);
        // Unanswered requests may run out of time meanwhile, so a close is allowed here.
        return Cause::SessionFault;
      }
    }
  }

  Cause cancelSomething() {
    const auto ids = live();
    if (ids.empty()) return Cause::Quiet;
    const auto id = pickFrom(ids);
    done_ = concat("cancel ", id);
    std::erase(detaches_, id);  // A cancelled detach gets no result.
    runtime().cancel(id);       // Perhaps once more.
    return Cause::Release;
  }

  Cause callOperation() {
    const auto call_id = knownCall();
    const auto id = newId("o");
    const auto members = concat(R"("callID":")", call_id, '"');
    static constexpr std::array kOperations = {"answerCall", "adoptCall", "acceptTransfer", "clearCall", "holdCall"};
    const auto* operation = kOperations[pick(kOperations.size())];
    done_ = concat(operation, ' ', id, ' ', call_id);
    ask(id, operation, members);
    const std::string_view name = operation;
    // These three follow the call until it ends, and check holds them to that. clearCall and
    // holdCall are not entered.
    if (name == "answerCall" || name == "adoptCall" || name == "acceptTransfer") followers_[call_id].insert(id);
    return Cause::Quiet;
  }

  Cause answerSomething() {
    // Brings open_ up to date first, so that only requests that are really out get an answer.
    noteCalls();
    if (open_.empty()) return Cause::Quiet;
    const auto index = pick(open_.size());
    // A copy, because the entry is erased before the answer is played.
    const auto request = open_[index];
    if (request.service.empty()) return answerBye();
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
    // Of 8 values, 0 to 3 give a positive answer, 4 and 5 a CSTA error and 6 and 7 a SIP error.
    const auto how = pick(8);
    if (how < 4) {
      done_ = concat(request.service, "Response to ", request.id);
      if (request.invite) answered_opening_ = true;
      const auto members = positiveMembers(request.service);
      answer(request.id, concat(request.service, "Response"), members);
      // positiveMembers has just added the new call's ID at the end of calls_, so it has to run
      // first.
      if (request.service == "MakeCall") followers_[calls_.back()].insert(request.id);
      return Cause::Quiet;
    }
    if (how < 6) {
      done_ = concat("CSTAErrorCode to ", request.service, " of ", request.id);
      // The service is refused, but the INVITE that carried it is answered, so the session is open
      // all the same.
      if (request.invite) answered_opening_ = true;
      answer(request.id, "CSTAErrorCode", R"("operation":"invalidDeviceID")");
      return Cause::Quiet;
    }
    static constexpr std::array kStatuses = {"403", "408", "481", "500", "503"};
    const auto* status = kStatuses[pick(kStatuses.size())];
    done_ = concat("SIP ", status, " to ", request.invite ? "INVITE" : request.service, " of ", request.id);
    sipError(request.id, status, request.invite ? "INVITE" : "INFO");
    // A failed opening or a 481 concerns the whole session. Another status on a single request
    // must not close it for the others.
    const bool of_session = request.invite || std::string_view(status) == "481";
    return of_session ? Cause::SessionFault : Cause::Quiet;
  }

  std::string positiveMembers(std::string_view service) {
    if (service == "MonitorStart") return concat(R"("monitorCrossRefID":"x)", ++next_id_, '"');
    if (service == "MakeCall") {
      const auto call_id = concat(++next_id_);
      calls_.push_back(call_id);
      return connection("callingDevice", call_id);
    }
    return {};
  }

  // Answers the oldest BYE that is out. Quiet means that there was none, which ends the loop in
  // finish.
  Cause answerBye() {
    noteCalls();
    for (auto request = open_.begin(); request != open_.end(); ++request) {
      if (!request->service.empty()) continue;
      const auto id = request->id;
      open_.erase(request);
      done_ = concat("answer to the BYE of ", id);
      // One BYE in four is answered with an error, which may end the session just as a success
      // does. The qualified name is needed because this method hides the one of the base class.
      pick(4) == 0 ? sipError(id, "500", "BYE") : CstaTest::answerBye(id);
      return Cause::SessionFault;
    }
    return Cause::Quiet;
  }

  Cause clearEvent() {
    if (calls_.empty()) return Cause::Quiet;
    const auto call_id = pickFrom(calls_);
    done_ = concat("ConnectionClearedEvent of ", call_id);
    csta("event", concat(R"({"event":"ConnectionClearedEvent",)", connection("droppedConnection", call_id), '}'));
    ended_call_ = call_id;
    return Cause::Quiet;
  }

  // Follows the transport through the calls that the layer made.
  void noteCalls() {
    // processed_ marks how far the list has been read, so calling this several times in a step
    // counts nothing twice. The calls are taken in their order, as a close and a new INVITE can
    // fall into one step.
    const auto& calls = allCalls();
    for (; processed_ < calls.size(); ++processed_) {
      const auto& call = calls[processed_];
      if (call.engine != "sipcsta") continue;
      if (call.primitive == "submit") noteSubmit(call);
      if (call.primitive == "listen") listening_.insert(call.id);
      if (call.primitive == "stoplisten") listening_.erase(call.id);
      if (call.primitive == "release") noteRelease(call);
      if (call.primitive == "close") noteClose();
    }
  }

  void noteSubmit(const EngineCall& call) {
    if (call.invite) openers_.insert(call.id);
    if (call.invite) {
      if (session_open_) broken("an INVITE while a session is open");
      // A refused INVITE opens nothing. An accepted one counts as a session before its answer, but
      // requests may follow only after the answer and before a BYE.
      session_open_ = call.returned >= 0;
      answered_opening_ = false;
      released_ = false;
    } else if (!session_open_ || !answered_opening_ || released_) {
      broken(concat(call.argument.getName(), " of ", call.id, " went into a session that is not open"));
    }
    // A refused request is not entered, as no answer to it can come.
    if (call.returned >= 0) open_.push_back({call.id, std::string(call.argument.getName()), call.invite});
  }

  void noteRelease(const EngineCall& call) {
    if (!session_open_) broken(concat("a BYE of ", call.id, " without a session"));
    if (released_) broken(concat("a second BYE of ", call.id, " in one session"));
    released_ = true;
    // Counted over the whole sequence and not by session, so a detach may not send a BYE into a
    // later session either.
    if (std::ranges::count(detaches_, call.id) > 0 && ++byes_by_detach_[call.id] > 1) broken("two BYEs of one detach");
    open_.push_back({call.id, {}, false});
  }

  void noteClose() {
    if (!session_open_) broken("a close without an opening");
    session_open_ = false;
    ++closes_in_step_;
    open_.clear();
  }

  // Each operation hears of a close once: no more reports of a loss in one step than closes, or one without. A monitor,
  // and a call with a monitor of its own, opens sessions and reports each of its own failed attempts besides.
  void check(Cause cause, std::size_t live_before) {
    closes_in_step_ = 0;
    noteCalls();
    const auto now_live = live();
    const std::set<std::string> alive(now_live.begin(), now_live.end());
    // What a transaction awaits of an opening keeps it, until the answer or the close.
    for (const auto& request : open_) {
      // An opening whose transaction has ended would leave nobody to take the answer.
      if (request.invite && !alive.contains(request.id)) broken(concat(request.id, " left its opening behind"));
    }
    // A call that is over is followed no more.
    if (const auto call_id = std::exchange(ended_call_, {}); !call_id.empty()) {
      for (const auto& follower : followers_[call_id]) {
        // Living on is allowed; only still listening for events breaks the rule.
        if (alive.contains(follower) && listening_.contains(follower)) {
          broken(concat(follower, " still follows call ", call_id, " after its end"));
        }
      }
    }
    if (closes_in_step_ > 0 && cause == Cause::Quiet && live_before > 1) {
      broken(concat("the session was closed after ", done_, ", which is no fault of the session"));
    }
    for (const auto& id : now_live) {
      // Transactions that ever sent an INVITE are left out, because they also report their own
      // failed attempts.
      if (openers_.contains(id)) continue;
      auto& seen = told_[id];
      const auto now = countSeen(id, "ConnectionError");
      // With 3 errors seen before and one close in this step, 4 are allowed and 5 break the rule.
      // Without a close one more is still allowed.
      if (now > seen + std::max<std::size_t>(closes_in_step_, 1)) broken(concat(id, " was told of one close twice"));
      seen = now;
    }
  }

  // With the association detached and every BYE answered, nothing may wait for good.
  void finish() {
    const auto id = newId("d");
    detaches_.push_back(id);
    call(id, "detach");
    noteCalls();
    while (answerBye() != Cause::Quiet) noteCalls();
    // Far longer than the longest retry delay, so whatever is live afterwards is not just waiting
    // for its next try.
    advance(48h);
    noteCalls();
    for (const auto& detach : detaches_) {
      // Only a detach that sent a BYE itself is judged here; cancelled ones have left the list
      // already.
      if (resultOf(detach) == "pending" && byes_by_detach_.contains(detach)) {
        broken(concat("the detach ", detach, " was not answered"));
      }
    }
    if (const auto left = live(); !left.empty()) broken(concat(left.front(), " is live for good"));
    if (log().find("nothing holds") != std::string::npos) broken("a transaction ended without its result");
  }

  void broken(std::string what) {
    // Keeps the first fault only, as later ones may merely follow from it.
    if (fault_.empty()) fault_ = concat(what, " (after ", done_, ")");
  }

  std::vector<OpenRequest> open_;
  std::vector<std::string> detaches_;
  // The number of ConnectionError reports seen for a transaction up to the last check.
  std::map<std::string, std::size_t> told_;
  std::set<std::string> openers_;
  std::set<std::string> listening_;
  // The transactions that have to stop listening when the call, which is the key, has ended.
  std::map<std::string, std::set<std::string>> followers_;
  // Set by clearEvent and emptied by the check of the same step, so each end is tested once.
  std::string ended_call_;
  std::map<std::string, int> byes_by_detach_;
  std::string done_;
  std::string fault_;
  std::size_t processed_ = 0;
  std::size_t closes_in_step_ = 0;
  // True from an accepted INVITE until the close, so also while the opening is unanswered or the
  // BYE is out.
  bool session_open_ = false;
  bool answered_opening_ = false;
  // Stays set after the close; only the next INVITE resets it.
  bool released_ = false;
};

TEST_P(CstaSessionModel, EveryRandomSequenceKeepsTheRules) {
  playShard(GetParam(), kShards, kSeeds, [this](std::uint32_t seed, bool trace) { return play(seed, trace); });
}

INSTANTIATE_TEST_SUITE_P(Seeds, CstaSessionModel, testing::Range(std::uint32_t{0}, kShards));

}  // namespace
}  // namespace pal::test
