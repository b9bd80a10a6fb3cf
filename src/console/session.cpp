/*
 * Plays console lines against one runtime. The text form of play counts a line, passes over blanks
 * and comments, and parses the rest; playCommand then picks a handler by the key that the line
 * holds. The handlers check their members before they change anything and throw BadLine for a
 * fault, which play reports under the current line number. The methods of past calls are kept by
 * id, for cancel to tell a late id from an unknown one and for finish to name what is still live.
 */
#include "console/session.hpp"

#include <array>
#include <limits>

#include "console/delivery.hpp"
#include "console/input.hpp"
#include "console/members.hpp"
#include "console/notation.hpp"
#include "pal/runtime/json.hpp"

namespace pal::console {
namespace {

// Periodic timers fire all the way, so an endless step would be a hang.
constexpr Duration kLongestAdvance = std::chrono::years(10);

// The output serves as the runtime's storage too, so what the runtime stores passes through the
// same object that shows the session.
RuntimeOptions runtimeOptions(const World& world, Output& output, const SessionOptions& options) {
  return {
      .layer = {.rest = !options.without.contains("rest"), .stun_turn = options.stun_turn},
      .storage = &output,
      .uuids = world.uuids(),
      .log_level = options.log_level,
      .log = options.log,
  };
}

// Unlike the other primitives, `resolve` answers with a text, and according to the name that it is given.
constexpr std::string_view kResolve = "pal.resolve";

scripted::HostFacilities::Addresses readAddresses(const Element& member) {
  if (member.jsonKind() != JsonKind::Object) throw BadLine(quoted(kResolve) + " must be an object of host names");
  scripted::HostFacilities::Addresses addresses;
  for (const auto& name : member.children()) {
    addresses[std::string(name.getName())] = textMember(member, name.getName());
  }
  return addresses;
}

// A single code is treated as a list of one, so 5 and [5] mean the same. The range is symmetric,
// from -2147483647 to 2147483647, and makes the cast to int lossless.
std::deque<int> readCodes(const Element& member) {
  const auto key = member.getName();
  if (!scripted::isScriptable(key)) throw BadLine("there is no primitive " + quoted(key));
  const auto list = member.jsonKind() == JsonKind::Array ? member : newJsonArray(key, {member});
  std::deque<int> codes;
  constexpr auto kLargest = std::numeric_limits<int>::max();
  for (const auto& code : list.children()) {
    codes.push_back(static_cast<int>(wholeNumber(code, key, -kLargest, kLargest)));
  }
  return codes;
}

}  // namespace

// The members are initialised in the order of their declaration: the scripted engines must exist
// before the runtime receives them. The world learns of the runtime last, once it is complete.
Session::Session(World& world, Output& output, const SessionOptions& options)
    : world_(world),
      output_(output),
      scripted_([&output](const scripted::EngineCall& call) { output.engineCall(call); }, options.without),
      runtime_(output, world.clock(), world.engines(scripted_.engines(), output),
               runtimeOptions(world, output, options)) {
  world.serve(runtime_);
}

bool Session::play(std::string_view line) {
  // Counted before anything is skipped, so that the reported numbers match the lines of the input,
  // blanks and comments included.
  ++line_number_;
  line = trim(line);
  if (line.starts_with('#')) output_.comment(line);
  if (line.empty() || line.starts_with('#')) return true;

  auto parsed = parseJson(line, "line");
  if (!parsed.element) output_.badLine(line_number_, parsed.error);
  return parsed.element && play(std::move(parsed.element));
}

bool Session::refuseTooLong() {
  // The shift turns bytes into MiB: 16777216 >> 20 is 16.
  output_.badLine(++line_number_, concat("a line is longer than ", kLongestLine >> 20, " MiB"));
  return false;
}

// Only BadLine is a fault of the line. Another exception passes through and ends the run.
bool Session::play(Element parsed_line) {
  try {
    playCommand(std::move(parsed_line).unshared());
    return true;
  } catch (const BadLine& bad) {
    output_.badLine(line_number_, bad.what());
    return false;
  }
}

void Session::finish() {
  // `at` throws for an id that was never recorded, so this relies on live transactions having been
  // started by a "call" line.
  for (const auto& id : runtime_.liveTransactions()) output_.stillLive(id, called_methods_.at(id));
}

void Session::playCommand(const Element& line) {
  struct Command {
    std::string_view key;
    void (Session::*play)(const Element&);
  };
  // The first row whose key is present wins, whatever the order in the line. A line with both
  // "call" and "advance" goes to call, where allowOnly refuses "advance".
  static constexpr auto kCommands = std::to_array<Command>({
      {"association", &Session::putSections},
      {"call", &Session::call},
      {"cancel", &Session::cancel},
      {"advance", &Session::advance},
      {"show", &Session::show},
      {"returns", &Session::setReturns},
      {"active", &Session::setActive},
      {"from", &Session::deliver},
  });
  const auto* const command =
      std::ranges::find_if(kCommands, [&](const Command& row) { return line.hasChild(row.key); });
  if (command == kCommands.end()) {
    throw BadLine("a line is an object with association, call, cancel, advance, show, returns, active or from");
  }
  (this->*command->play)(line);
}

// The whole value is converted before the first section is replaced, so a fault in a later section
// leaves the association as it was. Sections that the line does not name stay.
void Session::putSections(const Element& line) {
  allowOnly(line, {"association"});
  for (const auto& section : fromNotation(objectMember(line, "association"), "association").children()) {
    runtime_.association().replaceChild(section);
  }
}

void Session::call(const Element& line) {
  allowOnly(line, {"call", "id", "parameters"});
  const auto method = textMember(line, "call");
  const auto id = textMember(line, "id");
  if (runtime_.isLive(id)) throw BadLine("the id " + quoted(id) + " is still live");
  auto parameters =
      line.hasChild("parameters") ? fromNotation(objectMember(line, "parameters"), "parameters") : Element();
  // Reported before the runtime acts, so that whatever the call sets off at once is shown after
  // it.
  output_.fromClient(id, method, parameters);
  runtime_.call(id, method, std::move(parameters));
  // An id may be used again once its transaction has ended, and the newer method then takes the
  // place of the older.
  called_methods_.insert_or_assign(id, method);
}

// A cancellation may always come just too late, so an id that has ended is no fault of the line; one that no call
// had is.
void Session::cancel(const Element& line) {
  allowOnly(line, {"cancel"});
  const auto id = textMember(line, "cancel");
  const bool known = called_methods_.contains(id);
  if (!known && !runtime_.isLive(id)) throw BadLine("no transaction has the id " + quoted(id));
  output_.fromClient(id, "(cancel)", {});
  // A cancel without effect gives a notice and no BadLine, so it leaves the exit status at 0.
  switch (runtime_.cancel(id)) {
    case Runtime::kNotLive: output_.notice(id, "the cancel came after the end"); break;
    case Runtime::kCancelledBefore: output_.notice(id, "it was cancelled before"); break;
    default: break;
  }
}

// Zero is allowed. The upper bound is ten years of 365.2425 days, or 315569520 seconds.
void Session::advance(const Element& line) {
  allowOnly(line, {"advance"});
  world_.advance(runtime_, Duration(wholeNumber(line.getChild("advance"), "advance", 0, kLongestAdvance.count())));
}

void Session::show(const Element& line) {
  allowOnly(line, {"show"});
  const auto name = textMember(line, "show");
  output_.section(name, runtime_.association().getChild(name));
}

// Everything is read before anything is set: if the second of two primitives has a bad code, the
// first keeps its old codes too. The map's keys are views into the line, which therefore has to
// stay intact until the loop below is done.
void Session::setReturns(const Element& line) {
  allowOnly(line, {"returns"});
  std::map<std::string_view, std::deque<int>> returns;
  std::optional<scripted::HostFacilities::Addresses> addresses;
  for (const auto& member : objectMember(line, "returns").children()) {
    if (member.getName() == kResolve) {
      addresses = readAddresses(member);
    } else {
      returns[member.getName()] = readCodes(member);
    }
  }
  for (auto& [name, codes] : returns) scripted_.script.setReturns(name, std::move(codes));
  if (addresses) scripted_.facilities.setAddresses(std::move(*addresses));
}

// Both values are checked before either engine is switched. An engine that the line does not name
// keeps its state.
void Session::setActive(const Element& line) {
  allowOnly(line, {"active"});
  const auto engines = objectMember(line, "active");
  allowOnly(engines, {scripted::kPjsip, scripted::kSipcsta});
  for (const auto& engine : engines.children()) {
    if (engine.jsonKind() != JsonKind::Boolean) throw BadLine(quoted(engine.getName()) + " must be true or false");
  }
  if (const auto active = engines.getChildText(scripted::kPjsip)) scripted_.pjsip.setActive(startsTrue(active));
  if (const auto active = engines.getChildText(scripted::kSipcsta)) scripted_.sipcsta.setActive(startsTrue(active));
}

void Session::deliver(const Element& line) {
  const auto delivery = readDelivery(line);
  if (!scripted_.script.has(delivery.engine)) throw BadLine("this run is without " + quoted(delivery.engine));
  // An empty `to` is news to all listeners and needs no live transaction.
  if (!delivery.to.empty() && !runtime_.isLive(delivery.to)) {
    throw BadLine("the id " + quoted(delivery.to) + " is not live");
  }
  output_.fromEngine(delivery.to, delivery.engine, delivery.name, delivery.element);
  // readDelivery has put the fitting function into the delivery, which is passed to it as its own
  // argument.
  delivery.send(runtime_, delivery);
}

}  // namespace pal::console
