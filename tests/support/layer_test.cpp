/*
 * Feeds scripted JSON lines to a console session over a simulated world and keeps what comes back,
 * so that tests can act and then ask. Each action of the fixture ends in the session, the runtime
 * or the simulated clock, and the session reports through the callbacks of Recording, which files
 * results and reports by transaction ID and engine calls in order. The queries read that record,
 * and the take functions empty separate lists of names, so taking leaves the full record as it
 * was. All state hangs on one Run, which restart() replaces as a whole.
 */
#include "support/layer_test.hpp"

#include <algorithm>
#include <map>
#include <ranges>

#include "console/notation.hpp"
#include "pal/runtime/json.hpp"

namespace pal {
namespace {

// A number wins over a text, and a code with neither reads "none".
std::string textOf(const ResultCode& code) {
  return code.number() ? concat(*code.number()) : code.text().value_or("none");
}

}  // namespace

// GoogleTest finds these printers by argument-dependent lookup, so they have to stay in the
// namespace of the types they print.
void PrintTo(const Element& element, std::ostream* stream) {
  *stream << (element ? console::notationOf(element) : "absent");
}
void PrintTo(const ResultCode& code, std::ostream* stream) { *stream << textOf(code); }

}  // namespace pal

namespace pal::test {
namespace {

constexpr std::string_view kRestSubmit = "velmor_ostrel.submit";

// Bad JSON fails the test without stopping it, since a function that returns a value can't use the
// ASSERT macros.
Element jsonOf(std::string_view text) {
  const auto [json, error, oversized] = parseJson(text, "json");
  EXPECT_TRUE(json) << error << " in " << text;
  return json;
}

// The JSON writer does the escaping, so an ID or method with quotes or backslashes still makes a
// valid line.
std::string quote(std::string_view text) { return writeJson(newJsonString("text", text)); }
std::string nameOf(const EngineCall& call) { return concat(call.engine, '.', call.primitive); }

// Compares downwards from what is expected: extra children of the actual element are ignored at
// every depth, and text counts just where the expected element has no children. Two equal expected
// children can be met by the same actual child, so repeats are not counted.
bool holds(const Element& actual, const Element& expected) {
  if (!actual || (!expected.hasChildren() && actual.textView() != expected.textView())) return false;
  for (const auto& wanted : expected.children()) {
    bool found = false;
    // Several children may share a name, and one match among them is enough: {"a":{"b":"1"}} is
    // held if either of two "a" children has a "b" of "1".
    for (const auto& candidate : actual.children(wanted.getName())) found |= holds(candidate, wanted);
    if (!found) return false;
  }
  return true;
}

MATCHER_P(HasNotation, notation, "is " + notation) { return console::notationOf(arg) == notation; }
MATCHER_P(Holds, expected, "has " + console::notationOf(expected)) { return holds(arg, expected); }
MATCHER_P(HasJson, json, "is " + json) {
  *result_listener << "which is " << writeJson(arg);
  return writeJson(arg) == json;
}

Request requestOf(const EngineCall& call) {
  const auto& request = call.argument;
  // The trim removes the stray space when the method or the path is empty. The ID is that of the
  // engine call, which respond() uses as the address of its answer.
  return {call.id, std::string(trim(concat(requestMethod(request), ' ', requestPath(request)))), headerLines(request),
          request.getChild("data"), request};
}

// One transaction as the client saw it. The code stays empty until the result, which resultOf()
// shows as "pending". Report names are kept twice, because takeProgress() empties one list while
// lastReport() and countSeen() still need the other.
struct Seen {
  std::optional<ResultCode> code;
  Element answer;
  std::vector<Report> reports;
  Texts untaken_reports;
};

class Recording final : public console::Output {
 public:
  void result(std::string_view id, const ResultCode& code, const Element& answer) override {
    auto& transaction = seen[std::string(id)];
    // A transaction may have one result. A test that reuses an ID passes here because
    // LayerTest::call() erases the old entry first.
    EXPECT_FALSE(transaction.code) << "a second result for " << id;
    transaction.code = code;
    transaction.answer = answer;
  }

  void progress(std::string_view id, std::string_view name, const Element& information) override {
    auto& transaction = seen[std::string(id)];
    transaction.reports.push_back({std::string(name), information});
    transaction.untaken_reports.emplace_back(name);
  }

  void makePersistent(std::span<const std::string_view> path, const Element&) override {
    std::string joined;
    // The separator depends on what is joined so far: "server" is added to nothing and gets none,
    // then "tls" gets a slash, which gives "server/tls".
    for (const auto name : path) joined += concat(joined.empty() ? "" : "/", name);
    untaken_paths.push_back(joined);
  }

  void engineCall(const EngineCall& call) override {
    calls.push_back(call);
    untaken_calls.push_back(nameOf(call));
    // A REST submit goes into both untaken lists, so takeCalls() and takeRequests() don't take
    // from each other.
    if (nameOf(call) == kRestSubmit) untaken_requests.push_back(requestOf(call).line);
  }

  void ended(std::string_view) override {}
  void section(std::string_view, const Element&) override {}
  void badLine(std::size_t, std::string_view reason) override { last_error = reason; }
  void notice(std::string_view, std::string_view text) override { notices.emplace_back(text); }

  Seen of(std::string_view id) const {
    const auto found = seen.find(id);
    return found != seen.end() ? found->second : Seen();
  }

  // Spares the copy of all reports that of() makes, for countSeen(). Neither lookup adds an entry
  // for an unknown ID.
  const Seen* find(std::string_view id) const {
    const auto found = seen.find(id);
    return found != seen.end() ? &found->second : nullptr;
  }

  // The transparent comparison lets find() take a string_view without building a string.
  std::map<std::string, Seen, std::less<>> seen;
  std::vector<EngineCall> calls;
  Texts untaken_calls;
  Texts untaken_requests;
  Texts untaken_paths;
  std::string last_error;
  Texts notices;
};

}  // namespace

Element elementOf(std::string_view notation, std::string_view name) {
  return console::fromNotation(jsonOf(notation), name);
}

Texts childNames(const Element& element) {
  Texts names;
  for (const auto& child : element.children()) names.emplace_back(child.getName());
  return names;
}

// The expected text goes through an element and back, so both sides are written by the same
// function and the spacing in a test doesn't matter.
testing::Matcher<const Element&> Is(std::string_view notation) {
  return HasNotation(console::notationOf(elementOf(notation)));
}
testing::Matcher<const Element&> Has(std::string_view notation) { return Holds(elementOf(notation)); }
testing::Matcher<const Element&> IsJson(std::string_view json) { return HasJson(writeJson(jsonOf(json))); }

struct LayerTest::Run {
  explicit Run(console::SessionOptions options) : session(world, recording, withLog(std::move(options))) {}

  // Runs for each session, as restart() destroys the previous Run too, so every row of a table has
  // its own log checked.
  ~Run() {
    EXPECT_THAT(log, Not(HasSubstr("SECRET")));
    EXPECT_THAT(log, Not(HasSubstr("exception in")));
  }

  // Replaces the log level and sink of the options that a test passes, since the checks in the
  // destructor depend on this log. The sink holds the address of this Run, which therefore must
  // not move.
  console::SessionOptions withLog(console::SessionOptions options) {
    options.log_level = LogLevel::Debug;
    options.log = [this](LogLevel, std::string_view line) { log += concat(line, '\n'); };
    return options;
  }

  // The order matters: the session is built last, from the world, the recording and a sink that
  // writes to the log, and is destroyed first, while all three still exist.
  std::string log;
  console::SimulatedWorld world;
  Recording recording;
  console::Session session;
};

LayerTest::LayerTest() { restart(); }
// Defaulted here because the header has just a declaration of Run, and unique_ptr needs the
// complete type to delete it.
LayerTest::~LayerTest() = default;

// The new Run is complete before the old one is destroyed. References taken earlier from
// runtime(), allCalls() or log() dangle afterwards.
void LayerTest::restart(console::SessionOptions options) { run_ = std::make_unique<Run>(std::move(options)); }

void LayerTest::play(std::string_view line) {
  EXPECT_TRUE(run_->session.play(line)) << run_->recording.last_error << " in " << line;
}

void LayerTest::given(std::string_view sections) { play(concat(R"({"association":)", sections, '}')); }

void LayerTest::call(std::string_view id, std::string_view method, std::string_view parameters) {
  // Has to come before the play, which may bring the result at once; erasing later would lose it.
  run_->recording.seen.erase(std::string(id));
  play(concat(R"({"call":)", quote(method), R"(,"id":)", quote(id), R"(,"parameters":)", parameters, '}'));
}

void LayerTest::cancel(std::string_view id) { EXPECT_EQ(runtime().cancel(id), 0) << id << " is not live"; }
void LayerTest::advance(Duration span) { run_->world.advance(runtime(), span); }

// Builds a line such as {"returns":{"pjsip.modifyAccount":[-9,3]}}.
void LayerTest::returns(std::string_view primitive, std::initializer_list<int> codes) {
  const auto list = newJsonArray(primitive);
  for (const int code : codes) list.appendChild(newJsonNumber("code", code));
  play(concat(R"({"returns":)", writeJson(newJsonObject("returns", {list})), '}'));
}

void LayerTest::setActive(std::string_view engine, bool active) {
  play(concat(R"({"active":{)", quote(engine), ':', booleanText(active), "}}"));
}

namespace {

// `content` goes in as raw JSON while the other values are quoted. An empty `to` drops the whole
// member: engine "x", name "y", key "element" and content "{}" give
// {"from":"x","name":"y","element":{}}.
std::string deliveryLine(std::string_view engine, std::string_view name, std::string_view to, std::string_view key,
                         std::string_view content) {
  return concat(R"({"from":)", quote(engine), R"(,"name":)", quote(name), to.empty() ? "" : R"(,"to":)" + quote(to),
                ',', quote(key), ':', content, '}');
}

}  // namespace

void LayerTest::deliver(std::string_view engine, std::string_view name, std::string_view element, std::string_view to) {
  play(deliveryLine(engine, name, to, "element", element));
}

void LayerTest::sip(std::string_view name, std::string_view element, std::string_view to) {
  deliver(scripted::kPjsip, name, element, to);
}

void LayerTest::csta(std::string_view name, std::string_view element, std::string_view to) {
  deliver(scripted::kSipcsta, name, element, to);
}

void LayerTest::respond(std::string_view body, std::string_view to) {
  // Without `to`, the view points into the temporary Request, which lives until the end of this
  // full expression. Moving the choice into a string_view variable would leave it dangling.
  play(deliveryLine(scripted::kVelmorOstrel, "on_response", to.empty() ? lastRequest().id : to, "body", body));
}

void LayerTest::succeed(std::string_view result, std::string_view to) {
  respond(concat(R"({"resultCode":"SUCCESS","result":)", result, '}'), to);
}

void LayerTest::httpError(std::string_view status, std::string_view to) {
  deliver(scripted::kVelmorOstrel, "HttpErrorResponse", concat(R"({"status":)", quote(status), '}'),
          to.empty() ? lastRequest().id : to);
}

void LayerTest::accept(std::string_view to) {
  // Written out by hand because deliveryLine() has no place for the "origin" member.
  play(concat(R"({"from":"velmor_ostrel","name":"on_response","origin":"channel","to":)", quote(to),
              R"(,"body":{"resultCode":"SUCCESS"}})"));
}

void LayerTest::message(std::string_view body, std::string_view to) {
  play(deliveryLine(scripted::kVelmorOstrel, "on_event", to, "body", body));
}

std::string LayerTest::resultOf(std::string_view id) const {
  const auto code = codeOf(id);
  return code ? textOf(*code) : "pending";
}

std::optional<ResultCode> LayerTest::codeOf(std::string_view id) const { return run_->recording.of(id).code; }
Element LayerTest::answerOf(std::string_view id) const { return run_->recording.of(id).answer; }
std::vector<Report> LayerTest::reportsOf(std::string_view id) const { return run_->recording.of(id).reports; }

// Adds the result to the reports: two reports named "x" and a result "x" make 3. An ID that has
// not been seen gives 0.
std::size_t LayerTest::countSeen(std::string_view id, std::string_view name) const {
  const auto* seen = run_->recording.find(id);
  if (seen == nullptr) return 0;
  const bool as_result = seen->code && textOf(*seen->code) == name;
  return (as_result ? 1 : 0) + static_cast<std::size_t>(std::ranges::count(seen->reports, name, &Report::name));
}

Element LayerTest::lastReport(std::string_view id, std::string_view name) const {
  const auto reports = reportsOf(id);
  // Searches from the end, so the latest report of that name wins over earlier ones.
  for (const auto& report : reports | std::views::reverse) {
    if (report.name == name) return report.information;
  }
  ADD_FAILURE() << id << " has reported no " << name;
  return {};
}

Texts LayerTest::takeProgress(std::string_view id) {
  // The index adds an empty entry for an unknown ID, which still reads as "pending" because it has
  // no code.
  return std::exchange(run_->recording.seen[std::string(id)].untaken_reports, {});
}

std::vector<EngineCall> LayerTest::callsOf(std::string_view primitive) const {
  // Filters a copy, so the record stays complete and the calls keep their order. Names are
  // compared in full, engine included.
  auto calls = run_->recording.calls;
  std::erase_if(calls, [&](const EngineCall& call) { return nameOf(call) != primitive; });
  return calls;
}

const std::vector<EngineCall>& LayerTest::allCalls() const { return run_->recording.calls; }

// Without such a call the test fails, but goes on with an empty EngineCall.
EngineCall LayerTest::lastCall(std::string_view primitive) const {
  const auto calls = callsOf(primitive);
  if (!calls.empty()) return calls.back();
  ADD_FAILURE() << primitive << " was not called";
  return {};
}

// The latest submit of any transaction. With several requests open, answers to an earlier one need
// an explicit `to`.
Request LayerTest::lastRequest() const { return requestOf(lastCall(kRestSubmit)); }
Texts LayerTest::takeCalls() { return std::exchange(run_->recording.untaken_calls, {}); }
Texts LayerTest::takeRequests() { return std::exchange(run_->recording.untaken_requests, {}); }
Texts LayerTest::takePersisted() { return std::exchange(run_->recording.untaken_paths, {}); }

Element LayerTest::section(std::string_view name) const { return runtime().association().getChild(name); }
Texts LayerTest::live() const { return runtime().liveTransactions(); }
const std::string& LayerTest::log() const { return run_->log; }
Runtime& LayerTest::runtime() const { return run_->session.runtime(); }

}  // namespace pal::test
