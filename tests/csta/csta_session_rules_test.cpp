// The rules of the CSTA session, checked after every event and every instant at which timers expire: at most one close
// at once, and only of an open session; a timer closes a session that others use only for a late answer of its own;
// one report of a loss to each monitor; one release for an opening; nothing live for good once its session has ended
// or it has failed; one result for each operation. The sequences that once broke them are kept as they were found.
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "csta_test.hpp"
#include "pal/runtime/json.hpp"

namespace pal::test {
namespace {

// In shards, so that the test runner spreads them over its workers.
constexpr std::uint32_t kSeeds = 10'000;
constexpr std::uint32_t kShards = 10;
constexpr int kSteps = 24;
constexpr int kMostDetaches = 2;
// The shortest time-out that may close a session: the detach's.
constexpr auto kLate = 5s;
constexpr auto kLongestWait = 2h;
constexpr int kMostInstantsOfOneWait = 5'000;

// A request that the transport has taken and that nobody has answered yet.
struct OpenRequest {
  std::string id;
  std::string service;  // Empty for a BYE.
  bool invite = false;
  Duration sent{};
};

bool isEnding(std::string_view service) { return service == "MonitorStop" || service == "ClearConnection"; }

// What the rules read, from the calls to the transport and from what the client was told.
class CstaSessionRules : public CstaTest, protected RandomChoices {
 protected:
  // Plays one random sequence. Gives the first rule broken, or nothing.
  std::string play(std::uint32_t seed, bool trace) {
    begin();
    association().getChild("server").replaceText("cstaServer2", "spare.pbx");
    reset();
    trace_ = trace;
    seedChoices(seed);
    devices_ = pick(2) == 0 ? Texts{"201", "202"} : Texts{"201", "202", "203"};
    for (int step = 0; step < kSteps && fault_.empty(); ++step) {
      randomStep();
      if (trace) std::cerr << "step " << step << ": " << done_ << '\n';
    }
    if (fault_.empty()) finish();
    return fault_;
  }

  // Plays console lines as they stand, and ends as a random sequence does.
  std::string replay(std::initializer_list<std::string_view> lines) {
    begin();
    association().removeChild("csta");
    reset();
    for (const auto line : lines) {
      done_ = line;
      if (const auto advance = line.find(R"("advance":)"); advance != std::string_view::npos) {
        wait(std::chrono::milliseconds(std::strtoll(line.data() + advance + 10, nullptr, 10)));
      } else {
        input(line);
      }
    }
    if (fault_.empty()) finish();
    return fault_;
  }

 private:
  void reset() {
    open_.clear();
    detaches_.clear();
    calls_.clear();
    monitors_.clear();
    confirmed_.clear();
    temporary_monitors_.clear();
    cancelled_by_client_.clear();
    failed_before_.clear();
    created_.clear();
    fault_.clear();
    done_.clear();
    last_loss_.clear();
    cross_refs_.clear();
    next_id_ = 0;
    log_seen_ = 0;
    processed_ = 0;
    server_clears_ = 0;
    now_ = {};
    session_open_ = false;
    answered_opening_ = false;
    released_ = false;
    last_monitor_left_ = false;
  }

  std::string device() { return concat(R"("monitorUri":")", pickFrom(devices_), '"'); }

  // One line of the console, as one occasion.
  void input(std::string_view line) {
    occasion([&] {
      CstaTest::play(line);
      noteLine(line);
    });
  }

  void ask(std::string_view method, std::string_view kind, std::string_view members) {
    const auto id = newId(kind);
    done_ = concat(method, ' ', id, ' ', members);
    input(concat(R"({"call":")", method, R"(","id":")", id, R"(","parameters":{"stack":"CSTA")",
                 members.empty() ? "" : ",", members, "}}"));
  }

  void deliver(std::string_view name, std::string_view members, std::string_view to = {}) {
    done_ = concat(name, to.empty() ? "" : " to ", to, ' ', members);
    const auto address = to.empty() ? std::string() : concat(R"(","to":")", to);
    input(concat(R"({"from":"sipcsta","name":")", name, address, R"(","element":{)", members, "}}"));
  }

  void randomStep() {
    switch (pick(22)) {
      case 0:
      case 1: return ask("monitorCalls", "m", device());
      case 2: return ask("stopMonitor", "s", device());
      case 3: return cancelSomething();
      case 4: return ask("makeCall", "o", R"("originatingUri":"201","destinationUri":"202")");
      case 5: return ask("consultationCall", "o", concat(R"("callID":")", knownCall(), R"(","destinationUri":"206")"));
      case 6: return ask("adoptCall", "o", concat(R"("callID":")", knownCall(), '"'));
      case 7: return ask("clearCall", "o", concat(R"("callID":")", knownCall(), '"'));
      case 8:
      case 9:
      case 10:
      case 11:
      case 12: return answerSomething();
      case 13: return answerBye();
      case 14: return loseSession();
      case 15:
        if (detaches_.size() < kMostDetaches) {
          const auto id = newId("d");
          done_ = concat("detach ", id);
          input(concat(R"({"call":"detach","id":")", id, R"("})"));
        }
        return;
      case 16:
      case 17: return serverEvent();
      case 18:
        done_ = "a submit refused";
        CstaTest::play(R"({"returns":{"sipcsta.submit":[-5]}})");
        return;
      default: {
        static constexpr std::array<Duration, 6> kSpans = {1s, 10s, 41s, 900s, 3601s, kLongestWait};
        const auto span = kSpans[pick(kSpans.size())];
        done_ = concat("advance ", span.count());
        wait(span);
        return;
      }
    }
  }

  void cancelSomething() {
    const auto ids = live();
    if (ids.empty()) return;
    const auto id = pickFrom(ids);
    done_ = concat("cancel ", id);
    input(concat(R"({"cancel":")", id, R"("})"));  // Perhaps once more.
  }

  void loseSession() {
    static const Texts kLosses = {R"("status":"408","timestamp":"t1")", R"("status":"408")",
                                  R"("status":"BYE","timestamp":"t2")", R"("status":"ECONNRESET")"};
    last_loss_ = pick(3) == 0 && !last_loss_.empty() ? last_loss_ : pickFrom(kLosses);
    deliver("TransportDisconnected", last_loss_);
  }

  void answerSomething() {
    if (open_.empty()) return;
    const auto request = open_[pick(open_.size())];
    if (request.service.empty()) return answerBye();
    const auto how = pick(10);
    if (how < 5) return deliver(concat(request.service, "Response"), positiveMembers(request), request.id);
    if (how < 7) {
      static const Texts kErrors = {R"("operation":"invalidDeviceID")", R"("availability":"deviceOutOfService")",
                                    R"("operation":"invalidConnectionIdentifier")"};
      return deliver("CSTAErrorCode", pickFrom(kErrors), request.id);
    }
    static const Texts kStatuses = {"403 Forbidden", "408 Request Timeout", "481 Gone", "500 Oops", "503 Busy"};
    const auto* method = request.invite ? "INVITE" : "INFO";
    deliver("SIPErrorResponse", concat(R"("status":")", pickFrom(kStatuses), R"(","CSeq":"2 )", method, '"'),
            request.id);
  }

  std::string positiveMembers(const OpenRequest& request) {
    const auto& service = request.service;
    if (service == "MonitorStart") {
      cross_refs_.push_back(concat('x', ++next_id_));
      return concat(R"("monitorCrossRefID":")", cross_refs_.back(), '"');
    }
    if (service == "MakeCall" || service == "ConsultationCall") {
      const auto call_id = concat(++next_id_);
      calls_.push_back(call_id);
      return connection(service == "MakeCall" ? "callingDevice" : "initiatedCall", call_id);
    }
    return {};
  }

  void answerBye() {
    const auto bye = std::ranges::find_if(open_, [](const OpenRequest& open) { return open.service.empty(); });
    if (bye == open_.end()) return;
    const auto id = bye->id;
    const auto* status = pick(4) == 0 ? R"("status":"500 Oops")" : R"("status":"200 OK")";
    deliver(pick(4) == 0 ? "SIPErrorResponse" : "SIPEmptyResponse", concat(status, R"(,"CSeq":"3 BYE")"), id);
  }

  void serverEvent() {
    const auto cross_ref = cross_refs_.empty() ? std::string("x0") : pickFrom(cross_refs_);
    const auto how = pick(4);
    std::string call_id;
    std::string members;
    if (how == 0 || calls_.empty()) {
      call_id = concat(++next_id_);
      calls_.push_back(call_id);
      members =
          concat(R"("event":"DeliveredEvent",)", connection("connection", call_id), party("callingDevice", "209"));
    } else {
      call_id = pickFrom(calls_);
      members = how == 1 ? concat(R"("event":"EstablishedEvent",)", connection("establishedConnection", call_id))
                         : concat(R"("event":"ConnectionClearedEvent",)", connection("droppedConnection", call_id));
    }
    deliver("event", concat(members, R"(,"monitorCrossRefID":")", cross_ref, '"'));
  }

  // What a line tells of the operations, and which open request an answer settles.
  void noteLine(std::string_view text) {
    const auto [line, error, oversized] = parseJson(text, "line");
    if (const auto method = line.getChildText("call")) {
      const auto id = *line.getChildText("id");
      created_.push_back(id);
      if (method == "monitorCalls") monitors_.push_back(id);
      if (method == "detach") detaches_.push_back(id);
    }
    if (const auto id = line.getChildText("cancel")) {
      cancelled_by_client_.insert(*id);
      std::erase(detaches_, *id);  // A cancelled detach gets no result.
    }
    const auto name = line.getChildText("name").value_or("");
    const auto element = line.getChild("element");
    if (name == "TransportDisconnected") open_.clear();
    if (element.getChildText("event") == "ConnectionClearedEvent") ++server_clears_;
    if (const auto to = line.getChildText("to")) noteAnswer(*to, name, element);
  }

  void noteAnswer(const std::string& to, std::string_view name, const Element& element) {
    const bool sip = name.starts_with("SIP");
    const bool bye = sip && contains(element.getChildText("CSeq"), "BYE");
    const auto service = !sip && name.ends_with("Response") ? name.substr(0, name.size() - 8) : std::string_view();
    const auto settled = std::ranges::find_if(open_, [&](const OpenRequest& open) {
      if (open.id != to) return false;
      if (bye) return open.service.empty();
      return service.empty() ? !open.service.empty() : open.service == service;
    });
    if (settled == open_.end()) return;
    if (settled->invite && !sip) answered_opening_ = true;
    open_.erase(settled);
    if (name == "MonitorStartResponse" && element.hasChild("monitorCrossRefID")) {
      (std::ranges::count(monitors_, to) > 0 ? confirmed_ : temporary_monitors_).insert(to);
    }
    if (name == "MonitorStopResponse") last_monitor_left_ = true;
  }

  bool runs(std::string_view id) const {
    const auto* transaction = association().findTransaction(std::string(id));
    return transaction != nullptr && !transaction->cancelled();
  }

  bool monitorRuns() const {
    return std::ranges::any_of(monitors_, [&](const std::string& id) { return runs(id); }) ||
           std::ranges::any_of(temporary_monitors_, [&](const std::string& id) { return runs(id); });
  }

  // One event, or one instant at which timers expire: the rules are kept at each.
  template <typename Input>
  void occasion(Input input, bool timers = false) {
    timers_ = timers;
    closes_ = 0;
    refused_.clear();
    std::map<std::string, std::size_t> losses_before;
    for (const auto& id : monitors_) losses_before[id] = lossesOf(id);
    // A result, once given, stays.
    for (const auto& id : created_) {
      if (!failed_before_.contains(id) && hasFailed(id)) failed_before_.insert(id);
    }
    last_monitor_left_ = false;
    const auto calls_before = allCalls().size();
    input();
    noteCalls();
    if (trace_) {
      std::cerr << "== " << now_.count() << ' ' << done_ << '\n' << log().substr(log_seen_);
      log_seen_ = log().size();
      for (auto index = calls_before; index < allCalls().size(); ++index) {
        const auto& call = allCalls()[index];
        std::cerr << "   " << call.id << ' ' << call.engine << '.' << call.primitive << ' ' << call.argument.getName()
                  << (call.invite ? " INVITE " : " ") << call.returned << '\n';
      }
    }
    if (closes_ > 1) broken(concat(closes_, " closes at once"));
    for (const auto& [id, before] : losses_before) {
      if (lossesOf(id) > before + 1 + refused_[id]) broken(concat(id, " was told of one loss twice"));
    }
    for (const auto& id : monitors_) {
      if (countSeen(id, "ConnectionCleared") > server_clears_)
        broken(concat(id, " reports a clear that the server never reported"));
    }
    if (last_monitor_left_ && session_open_ && answered_opening_ && !released_ && open_.empty() && !monitorRuns()) {
      broken("the last monitor has left a session that nobody uses, and it is not released");
    }
  }

  std::size_t lossesOf(std::string_view id) const {
    return countSeen(id, "ConnectionError") + countSeen(id, "MonitorLost");
  }

  // A result other than success, of an operation that sends nothing after it.
  bool hasFailed(std::string_view id) const {
    const auto* transaction = association().findTransaction(std::string(id));
    if (transaction != nullptr && (transaction->method == "monitorCalls" || transaction->method == "answerCall"))
      return false;
    const auto result = resultOf(id);
    return result != "pending" && result != "0" && result != "SUCCESS" && result != "none";
  }

  // The timers, one instant after the other.
  void wait(Duration span) {
    const auto target = now_ + span;
    for (int instants = 0; fault_.empty(); ++instants) {
      const auto next = runtime().nextTimer();
      if (!next || *next > target) break;
      if (instants == kMostInstantsOfOneWait) return broken("the timers never rest");
      const auto at = std::max(*next, now_);
      occasion(
          [&] {
            advance(at - now_);
            now_ = at;
          },
          true);
    }
    advance(target - now_);
    now_ = target;
  }

  // Follows the transport through the calls that the layer made.
  void noteCalls() {
    const auto& calls = allCalls();
    for (; processed_ < calls.size(); ++processed_) {
      const auto& call = calls[processed_];
      if (call.engine != "sipcsta") continue;
      if (call.primitive == "submit") noteSubmit(call);
      if (call.primitive == "listen" && failed_before_.contains(call.id))
        broken(concat(call.id, " listens after its result"));
      if (call.primitive == "release") noteRelease(call);
      if (call.primitive == "close") noteClose(call);
    }
  }

  void noteSubmit(const EngineCall& call) {
    const std::string service(call.argument.getName());
    if (failed_before_.contains(call.id) && !isEnding(service))
      broken(concat(call.id, " sends ", service, " after its result"));
    if (call.returned < 0) ++refused_[call.id];
    if (call.invite) {
      if (session_open_) broken("an INVITE while a session is open");
      session_open_ = call.returned >= 0;
      answered_opening_ = false;
      released_ = false;
      confirmed_.clear();
    } else if (!session_open_ || !answered_opening_ || released_) {
      broken(concat(service, " of ", call.id, " went into a session that is not open"));
    }
    if (call.returned >= 0) open_.push_back({call.id, service, call.invite, now_});
    if (service == "MonitorStop") temporary_monitors_.erase(call.id);
  }

  void noteRelease(const EngineCall& call) {
    if (!session_open_) broken(concat("a BYE of ", call.id, " without a session"));
    if (released_) broken(concat("a second BYE of ", call.id, " in one session"));
    released_ = true;
    open_.push_back({call.id, {}, false, now_});
  }

  // A timer closes a session that others use only for a late answer that it awaits.
  void noteClose(const EngineCall& call) {
    if (!session_open_) broken(concat("a close by ", call.id, " without an opening"));
    ++closes_;
    if (timers_) {
      // A detach waits for whichever BYE is out.
      const bool detach = std::ranges::count(detaches_, call.id) > 0;
      const bool late = std::ranges::any_of(open_, [&](const OpenRequest& open) {
        return (open.id == call.id || (detach && open.service.empty())) && now_ - open.sent >= kLate;
      });
      const bool others =
          std::ranges::any_of(open_, [&](const OpenRequest& open) { return open.id != call.id && runs(open.id); }) ||
          std::ranges::any_of(confirmed_, [&](const std::string& id) { return id != call.id && runs(id); });
      if (others && !late) broken(concat("a timer of ", call.id, " closed a session that others use"));
    }
    session_open_ = false;
    confirmed_.clear();
    open_.clear();
  }

  // With no answer for two hours, nothing may wait for good once no session is to come, and no operation once it has
  // failed. Then, with the association detached and every BYE answered, nothing at all, and each has its result.
  void finish() {
    done_ = "a quiet wait";
    wait(kLongestWait);
    if (!session_open_ && !monitorRuns()) {
      if (const auto left = live(); !left.empty())
        broken(concat(left.front(), " is live for good after its session ended"));
    }
    // An answer that the server owes is its to give, or the transport's to declare lost.
    for (const auto& id : live()) {
      const bool awaits = std::ranges::any_of(open_, [&](const OpenRequest& open) { return open.id == id; });
      if (hasFailed(id) && !awaits) broken(concat(id, " is live for good after its result"));
    }

    done_ = "the last detach";
    input(concat(R"({"call":"detach","id":")", newId("last-d"), R"("})"));
    for (int byes = 0;
         byes < 3 && std::ranges::any_of(open_, [](const OpenRequest& open) { return open.service.empty(); }); ++byes) {
      answerBye();
    }
    wait(48h);
    if (const auto left = live(); !left.empty()) broken(concat(left.front(), " is live for good"));
    for (const auto& created : created_) {
      const bool owes = !cancelled_by_client_.contains(created) && std::ranges::count(detaches_, created) == 0;
      if (owes && resultOf(created) == "pending") broken(concat(created, " ended without its result"));
    }
    if (log().find("nothing holds") != std::string::npos) broken("a transaction ended without its result");
  }

  void broken(std::string what) {
    if (fault_.empty()) fault_ = concat(what, " (after ", done_, ", at ", now_.count(), " ms)");
  }

  Texts devices_;
  std::vector<OpenRequest> open_;
  Texts detaches_;
  Texts monitors_;
  Texts created_;
  Texts cross_refs_;
  std::set<std::string, std::less<>> confirmed_;  // Device monitors that the server confirmed in this session.
  std::set<std::string, std::less<>> temporary_monitors_;
  std::set<std::string, std::less<>> cancelled_by_client_;
  std::set<std::string, std::less<>> failed_before_;
  std::map<std::string, std::size_t, std::less<>> refused_;
  std::string last_loss_;
  std::string done_;
  std::string fault_;
  std::size_t processed_ = 0;
  std::size_t closes_ = 0;
  std::size_t server_clears_ = 0;
  Duration now_{};
  bool timers_ = false;
  bool trace_ = false;
  std::size_t log_seen_ = 0;
  bool session_open_ = false;
  bool answered_opening_ = false;
  bool released_ = false;
  bool last_monitor_left_ = false;
};

// PAL_CSTA_SEED replays one seed with a trace.
class CstaSessionRandomRules : public CstaSessionRules, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(CstaSessionRandomRules, EveryRandomSequenceKeepsTheRules) {
  playShard(GetParam(), kShards, kSeeds, [this](std::uint32_t seed, bool trace) { return play(seed, trace); });
}

INSTANTIATE_TEST_SUITE_P(Seeds, CstaSessionRandomRules, testing::Range(std::uint32_t{0}, kShards));

constexpr std::string_view kAccount =
    R"({"association":{"identification":{"username":"ann","domain":"pbx.example"},"domain":{"domainName":"pbx.example","countryCode":"49","areaCode":"30"},"server":{"cstaServer":"csta.pbx.example","cstaServerPort":"5060"}}})";

TEST_F(CstaSessionRules, TheSequencesOnceFoundKeepTheRules) {
  const std::initializer_list<std::initializer_list<std::string_view>> sequences = {
      // A detach that has its result does not hold back the next session's release.
      {kAccount, R"({"call":"monitorCalls","id":"m1","parameters":{"stack":"CSTA","monitorUri":"201"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"m1","element":{"systemStatus":"normal"}})",
       R"({"from":"sipcsta","name":"GetCSTAFeaturesResponse","to":"m1","element":{"supportedServices":{}}})",
       R"({"from":"sipcsta","name":"MonitorStartResponse","to":"m1","element":{"monitorCrossRefID":"x1"}})",
       R"({"call":"detach","id":"d1"})",
       R"({"from":"sipcsta","name":"SIPEmptyResponse","to":"d1","element":{"status":"200 OK","CSeq":"9 BYE"}})",
       R"({"call":"monitorCalls","id":"m2","parameters":{"stack":"CSTA","monitorUri":"201"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"m2","element":{"systemStatus":"normal"}})",
       R"({"from":"sipcsta","name":"MonitorStartResponse","to":"m2","element":{"monitorCrossRefID":"x2"}})",
       R"({"call":"stopMonitor","id":"s2","parameters":{"monitorUri":"201"}})",
       R"({"from":"sipcsta","name":"MonitorStopResponse","to":"s2","element":{}})", R"({"advance":600000})"},
      // The local cleared indication of clearCall gives a device monitor nothing.
      {kAccount, R"({"call":"monitorCalls","id":"m1","parameters":{"stack":"CSTA","monitorUri":"201"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"m1","element":{"systemStatus":"normal"}})",
       R"({"from":"sipcsta","name":"GetCSTAFeaturesResponse","to":"m1","element":{"supportedServices":{}}})",
       R"({"from":"sipcsta","name":"MonitorStartResponse","to":"m1","element":{"monitorCrossRefID":"x1"}})",
       R"({"from":"sipcsta","name":"event","element":{"event":"EstablishedEvent","monitorCrossRefID":"x1","establishedConnection":{"callID":"71","deviceID":"sip:201@pbx.example"}}})",
       R"({"call":"clearCall","id":"e1","parameters":{"callID":"71"}})",
       R"({"from":"sipcsta","name":"ClearConnectionResponse","to":"e1","element":{}})", R"({"advance":200})",
       R"({"from":"sipcsta","name":"event","element":{"event":"ConnectionClearedEvent","monitorCrossRefID":"x1","droppedConnection":{"callID":"71","deviceID":"sip:201@pbx.example"},"cause":"normalClearing"}})"},
      // A time-out closes only the opening that it waited for.
      {kAccount, R"({"call":"monitorCalls","id":"m1","parameters":{"stack":"CSTA","monitorUri":"202"}})",
       R"({"call":"monitorCalls","id":"m2","parameters":{"stack":"CSTA","monitorUri":"201"}})", R"({"advance":60000})"},
      // One close and one report for one loss, however it is told.
      {kAccount, R"({"call":"monitorCalls","id":"m1","parameters":{"stack":"CSTA","monitorUri":"201"}})",
       R"({"call":"monitorCalls","id":"m5","parameters":{"stack":"CSTA","monitorUri":"203"}})",
       R"({"from":"sipcsta","name":"TransportDisconnected","element":{"status":"408","timestamp":"t18"}})",
       R"({"from":"sipcsta","name":"TransportDisconnected","element":{"status":"408"}})",
       R"({"from":"sipcsta","name":"TransportDisconnected","element":{"status":"BYE","timestamp":"t24"}})"},
      {kAccount, R"({"call":"monitorCalls","id":"m1","parameters":{"stack":"CSTA","monitorUri":"201"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"m1","element":{"systemStatus":"normal"}})",
       R"({"call":"monitorCalls","id":"m5","parameters":{"stack":"CSTA","monitorUri":"203"}})",
       R"({"from":"sipcsta","name":"SIPErrorResponse","to":"m5","element":{"status":"403 Forbidden","CSeq":"2 INFO"}})",
       R"({"call":"monitorCalls","id":"m6","parameters":{"stack":"CSTA","monitorUri":"202"}})",
       R"({"from":"sipcsta","name":"SIPErrorResponse","to":"m6","element":{"status":"500 Server Internal Error","CSeq":"3 INFO"}})",
       R"({"from":"sipcsta","name":"TransportDisconnected","element":{"status":"BYE","timestamp":"t20"}})",
       R"({"advance":7300000})"},
      // No operation outlives its session or its result.
      {kAccount, R"({"call":"monitorCalls","id":"m1","parameters":{"stack":"CSTA","monitorUri":"202"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"m1","element":{"systemStatus":"normal"}})",
       R"({"from":"sipcsta","name":"GetCSTAFeaturesResponse","to":"m1","element":{"supportedServices":{"snapshotServList":{"snapshotDevice":""}}}})",
       R"({"from":"sipcsta","name":"event","element":{"event":"DeliveredEvent","monitorCrossRefID":"x1","connection":{"callID":"71","deviceID":"sip:201@pbx.example"},"callingDevice":{"deviceIdentifier":"sip:209@pbx.example"},"alertingDevice":{"deviceIdentifier":"sip:201@pbx.example"}}})",
       R"({"call":"adoptCall","id":"c2","parameters":{"stack":"CSTA","callID":"71"}})",
       R"({"call":"makeCall","id":"c7","parameters":{"stack":"CSTA","originatingUri":"201","destinationUri":"204"}})",
       R"({"call":"stopMonitor","id":"s9","parameters":{"stack":"CSTA","monitorUri":"202"}})",
       R"({"from":"sipcsta","name":"TransportDisconnected","element":{"status":"ECONNRESET"}})",
       R"({"advance":7300000})"},
      {kAccount, R"({"call":"monitorCalls","id":"m3","parameters":{"stack":"CSTA","monitorUri":"201"}})",
       R"({"from":"sipcsta","name":"TransportDisconnected","element":{"status":"ECONNRESET","timestamp":"t14"}})",
       R"({"from":"sipcsta","name":"event","element":{"event":"DeliveredEvent","monitorCrossRefID":"x3","connection":{"callID":"72","deviceID":"sip:201@pbx.example"},"callingDevice":{"deviceIdentifier":"sip:209@pbx.example"},"alertingDevice":{"deviceIdentifier":"sip:201@pbx.example"}}})",
       R"({"call":"consultationCall","id":"c6","parameters":{"stack":"CSTA","callID":"72","destinationUri":"206"}})",
       R"({"from":"sipcsta","name":"event","element":{"event":"ConnectionClearedEvent","monitorCrossRefID":"x3","droppedConnection":{"callID":"73","deviceID":"sip:201@pbx.example"},"releasingDevice":{"deviceIdentifier":"sip:201@pbx.example"},"cause":"normalClearing"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"m3","element":{"systemStatus":"normal"}})",
       R"({"from":"sipcsta","name":"MonitorStartResponse","to":"m3","element":{"monitorCrossRefID":"x4"}})",
       R"({"advance":7300000})"},
      // A report of a loss that reaches an operation after it has begun the next opening is of the session lost.
      {kAccount, R"({"call":"clearCall","id":"o1","parameters":{"stack":"CSTA","callID":"9"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"o1","element":{"systemStatus":"normal"}})",
       R"({"from":"sipcsta","name":"GetCSTAFeaturesResponse","to":"o1","element":{"supportedServices":{}}})",
       R"({"call":"makeCall","id":"o3","parameters":{"stack":"CSTA","originatingUri":"201","destinationUri":"202"}})",
       R"({"from":"sipcsta","name":"SIPErrorResponse","to":"o3","element":{"status":"481 Gone","CSeq":"2 INFO"}})",
       R"({"from":"sipcsta","name":"TransportDisconnected","element":{"status":"408","timestamp":"t1"}})"},
      // A detach that found no session leaves the release of a later one to that one's detach.
      {kAccount, R"({"call":"detach","id":"d1"})",
       R"({"call":"monitorCalls","id":"m2","parameters":{"stack":"CSTA","monitorUri":"201"}})",
       R"({"from":"sipcsta","name":"RequestSystemStatusResponse","to":"m2","element":{"systemStatus":"normal"}})",
       R"({"from":"sipcsta","name":"GetCSTAFeaturesResponse","to":"m2","element":{"supportedServices":{}}})",
       R"({"from":"sipcsta","name":"MonitorStartResponse","to":"m2","element":{"monitorCrossRefID":"x2"}})",
       R"({"advance":2000})", R"({"call":"detach","id":"d3"})", R"({"advance":10000})"},
  };
  int index = 0;
  for (const auto& lines : sequences) {
    EXPECT_EQ(replay(lines), "") << "sequence " << index;
    ++index;
  }
}

}  // namespace
}  // namespace pal::test
