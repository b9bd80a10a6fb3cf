/*
 * Plays each line of a flow through a console session over a simulated world, and listens to the
 * session's output and log to judge what the runtime did. Engine calls and answers update a small
 * record of open CSTA requests, known calls and methods, and the log check reads that record to
 * tell an expected message from a fault. Once the flow is played, the same record drives the
 * wind-down, which ends the calls and fails the requests noted so far. A transaction that survives
 * this is a fault too.
 */
#include "soundness/replay.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "console/session.hpp"
#include "pal/runtime/json.hpp"
#include "runtime/live_transaction.hpp"

namespace pal::test {
namespace {

// A failed request may cause another, but not without end.
constexpr int kMostRoundsOfFailures = 50;

// The service is the element name of the submitted argument. A release is kept with an empty
// service and the method BYE.
struct CstaRequest {
  std::string service;
  std::string sip_method;
};

class Replay final : public console::Output {
 public:
  Outcome run(const Flow& flow) {
    for (const auto& line : flow) {
      noteCalls(line);
      step(line.hasChild("advance"), [&] { playNotingMethod(line); });
      const auto live = runtime().liveTransactions();
      // Emptying step_calls_ here keeps one entry per line, so calls[i] and newest[i] belong to
      // flow[i]. What windDown causes later stays out of both.
      outcome_.calls.push_back(std::exchange(step_calls_, {}));
      outcome_.newest.push_back(live.empty() ? Text() : live.back());
    }
    windDown();
    // The move leaves outcome_ spent, so one Replay serves one flow.
    return std::move(outcome_);
  }

  void engineCall(const scripted::EngineCall& call) override {
    step_calls_.push_back(call);
    noteCalls(call.argument);
    // Index 0 is a valid call; only a negative return means that no call was made.
    if (call.primitive == "make_call" && call.returned >= 0) call_indexes_.insert(call.returned);
    if (call.engine == scripted::kSipcsta) noteCstaCall(call);
    explained_ |= call.primitive == "release" || call.primitive == "close";
  }

  // A flow that is out of step may answer a CSTA request with the answer to another, which the runtime drops, or
  // with an error that loses the true answer.
  void fromEngine(std::string_view id, std::string_view engine, std::string_view name, const Element&) override {
    explained_ |= name == "TransportDisconnected";
    if (engine != scripted::kSipcsta || id.empty()) return;
    // Taking the request also removes it, even when the answer proves wrong. With only
    // MonitorStart open, a MakeCallResponse finds no match and yields an empty request, so the
    // names differ and a later "nothing holds" in this step is excused.
    const auto request = takeCstaRequest(id, name);
    explained_ |= name != request.service + "Response" && name != "CSTAErrorCode" && name != "SIPErrorResponse" &&
                  request.sip_method != "BYE";
  }

  void result(std::string_view id, const ResultCode& code, const Element&) override { noteLossReport(id, code.text()); }
  void progress(std::string_view id, std::string_view name, const Element&) override { noteLossReport(id, name); }
  void ended(std::string_view) override {}
  void makePersistent(std::span<const std::string_view>, const Element&) override {}
  void section(std::string_view, const Element&) override {}
  void badLine(std::size_t, std::string_view) override {}
  void notice(std::string_view, std::string_view) override {}

 private:
  Runtime& runtime() { return session_.runtime(); }

  // The runtime's own "TIMEOUT" is in order only when time has passed or an engine has gone.
  void step(bool time_passes, const auto& action) {
    // This assigns where the callbacks use |=, so an excuse found during one step lasts to its end
    // and never reaches the next.
    explained_ = time_passes;
    told_of_close_.reset();
    action();
  }

  // The method is known while the line plays, for the reports that its call gives at once, and stays only when the
  // console took the call: a line that it refused started nothing.
  void playNotingMethod(const Element& line) {
    const auto method = line.getChildText("call");
    if (!method) {
      session_.play(line);
      return;
    }
    const auto id = line.getChildText("id").value_or("");
    const auto before = methods_.find(id);
    // The text is copied because the next assignment overwrites the entry that the iterator points
    // to.
    const auto earlier = before != methods_.end() ? Text(before->second) : Text();
    methods_[id] = *method;
    if (session_.play(line)) return;
    if (earlier) {
      methods_[id] = *earlier;
    } else {
      methods_.erase(id);
    }
  }

  // A monitor may report one loss after another, but any other transaction hears of one close once.
  void noteLossReport(std::string_view id, TextView name) {
    if (!told_of_close_ || name != "ConnectionError") return;
    const auto method = methods_.find(std::string(id));
    if (method != methods_.end() && method->second == "monitorCalls") return;
    // Comparing with exactly 2 reports a transaction once per close: a third ConnectionError
    // raises the count to 3 and adds nothing.
    if (++(*told_of_close_)[std::string(id)] == 2) {
      outcome_.faults.push_back(concat(id, " is told twice of one close of the CSTA session"));
    }
  }

  void checkLogLine(std::string_view line) {
    if (contains(line, "SECRET") || line.starts_with("exception in") ||
        (line.starts_with("nothing holds") && !explained_)) {
      outcome_.faults.emplace_back(line);
    }
  }

  void noteCalls(const Element& element) {
    if (element.getName() == "call_id" || element.getName() == "callID") call_ids_.emplace(element.textView());
    for (const auto& child : element.children()) noteCalls(child);
  }

  void noteCstaCall(const scripted::EngineCall& call) {
    // A close counts whatever it returned, so this comes before the check for failure. The open
    // requests are forgotten with the session.
    if (call.primitive == "close") {
      csta_requests_.clear();
      if (std::exchange(csta_closed_, true)) outcome_.faults.emplace_back("the CSTA session is closed twice");
      told_of_close_.emplace();
    }
    if (call.returned < 0) return;
    // Only an INVITE that was accepted allows another close; after a failed one, a further close
    // is still a second close.
    if (call.primitive == "submit" && call.invite) csta_closed_ = false;
    if (call.primitive == "release") csta_requests_[call.id].push_back({"", "BYE"});
    if (call.primitive == "submit") {
      csta_requests_[call.id].push_back({std::string(call.argument.getName()), call.invite ? "INVITE" : "INFO"});
    }
  }

  // As the runtime does: a service's answer takes the oldest request of that service, anything else the oldest.
  CstaRequest takeCstaRequest(std::string_view id, std::string_view answer = {}) {
    // An unknown id gets an empty queue here, which leads to the empty request below.
    auto& open = csta_requests_[std::string(id)];
    auto taken = open.begin();
    if (answer.ends_with("Response") && !answer.starts_with("SIP")) {
      // With MonitorStart and then MakeCall open, MakeCallResponse takes the second, while
      // CSTAErrorCode takes the first.
      taken = std::ranges::find_if(open,
                                   [&](const CstaRequest& request) { return request.service + "Response" == answer; });
    }
    if (taken == open.end()) return {};
    auto request = std::move(*taken);
    open.erase(taken);
    return request;
  }

  void windDown() {
    endCalls();
    failOpenRequests();
    for (const auto& id : runtime().liveTransactions()) step(false, [&] { runtime().cancel(id); });
    step(false, [&] { runtime().call("wind-down", "detach"); });
    // Requests are failed before each span, because the cancelling, the detaching or the timers of
    // the span before may have started new ones.
    for (const Duration span : {Duration(10s), Duration(2h), Duration(std::chrono::weeks(2))}) {
      failOpenRequests();
      step(true, [&] { world_.advance(runtime(), span); });
    }
    for (const auto* left : runtime().association().listTransactions()) {
      outcome_.faults.push_back(concat(left->method, ' ', left->ID, " is still live"));
    }
  }

  void endCalls() {
    const auto disconnect = [this](const Element& address) {
      const auto event =
          newElement("CallStateEvent", {address, newElement("state", "DISCONNECTED"), newElement("last_status", 487)});
      step(true, [&] { runtime().sipEvent(event); });
    };
    // The loop runs over a copy, since an event may cause engine calls whose ids engineCall adds
    // to the set meanwhile.
    for (const auto& id : std::set(call_ids_)) {
      disconnect(newElement("call_id", id));
      const auto cleared = newElement("event", {newElement("event", "ConnectionClearedEvent"),
                                                newElement("droppedConnection", {newElement("callID", id)})});
      step(false, [&] { runtime().cstaEvent(cleared); });
    }
    for (const int index : std::set(call_indexes_)) disconnect(newElement("id", index));
  }

  // Each round fails at most one request per transaction, and the first round that finds none ends
  // the work. If all 50 rounds find something to fail, that is itself a fault.
  void failOpenRequests() {
    for (int round = 0; round < kMostRoundsOfFailures; ++round) {
      bool any = false;
      for (const auto& id : runtime().liveTransactions()) step(false, [&] { any |= failOneRequestOf(id); });
      if (!any) return;
    }
    outcome_.faults.emplace_back("failed requests cause new ones without end");
  }

  bool failOneRequestOf(const std::string& id) {
    auto* transaction = runtime().association().findTransaction(id);
    // The id may be stale: failing one transaction's request can end another that the round has
    // yet to reach.
    if (transaction == nullptr) return false;
    const auto& gateway = runtime().association().gateway();
    const auto status = newElement("status", "500 Wound Down");
    if (gateway.awaits(*transaction, Engine::velmor_ostrel) || gateway.listens(*transaction, Engine::velmor_ostrel)) {
      runtime().restEntry(id, RestEntry::HttpErrorResponse, newElement("error", {status}));
    } else if (gateway.awaits(*transaction, Engine::sipcsta)) {
      // Without an answer name the oldest request is taken, so the CSeq carries its method and the
      // queue shrinks along with the failure.
      runtime().cstaAnswer(
          id, newElement("SIPErrorResponse", {status, newElement("CSeq", takeCstaRequest(id).sip_method)}));
    } else if (gateway.awaits(*transaction, Engine::dns_resolver)) {
      runtime().dnsAnswer(id, newElement("answer"));
    } else {
      return false;
    }
    return true;
  }

  Outcome outcome_;
  std::vector<scripted::EngineCall> step_calls_;
  std::set<std::string> call_ids_;
  std::set<int> call_indexes_;
  // By transaction id, with the oldest request at the front.
  std::map<std::string, std::deque<CstaRequest>> csta_requests_;
  bool explained_ = false;
  std::map<std::string, std::string> methods_;
  bool csta_closed_ = false;                                 // Since the last INVITE that went out.
  std::optional<std::map<std::string, int>> told_of_close_;  // Since the last close, during this step.
  console::SimulatedWorld world_;
  // Declared last because its log callback and its output reach the members above, which must be
  // built before it and outlive it. The Debug level lets checkLogLine see the detailed lines too.
  console::Session session_{
      world_, *this, {.log_level = LogLevel::Debug, .log = [this](LogLevel, std::string_view line) {
                        checkLogLine(line);
                      }}};
};

}  // namespace

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(PAL_EXAMPLES)) {
    if (file.path().extension() == ".jsonl") names.push_back(file.path().stem());
  }
  // The directory is read in no particular order, so sorting keeps the list the same from run to
  // run.
  std::ranges::sort(names);
  return names;
}

Flow readExample(const std::string& name) {
  Flow flow;
  std::ifstream file(concat(PAL_EXAMPLES, '/', name, ".jsonl"));
  for (std::string line; std::getline(file, line);) {
    // A line that yields no element is skipped, so positions in the flow count parsed lines, not
    // lines of the file.
    if (auto json = parseJson(line, "line").element) flow.push_back(std::move(json));
  }
  return flow;
}

Outcome replay(const Flow& flow) { return Replay().run(flow); }

}  // namespace pal::test
