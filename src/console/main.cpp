// pal-console: the smallest complete host. JSON lines in, JSON lines or a timeline out, and the log on standard error.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <iostream>
#include <memory>

#include "console/brief_output.hpp"
#include "console/input.hpp"
#include "console/json_output.hpp"
#include "console/network_world.hpp"
#include "console/session.hpp"

namespace pal::console {
namespace {

// The input was read to its end, but at least one line was refused.
constexpr int kBadLineStatus = 1;
// Besides wrong arguments, this stands for input that cannot be read and for an exception that
// reaches main.
constexpr int kUsageStatus = 2;

// In the order of LogLevel.
constexpr auto kLogLevelNames = std::to_array<std::string_view>({"debug", "info", "warn", "error"});

// The initial values are the defaults, since the parser writes a field when its option is given.
// The timeout starts from NetworkOptions, so the help shows the same default that the network
// engines have.
struct Arguments {
  bool brief = false;
  bool network = false;
  bool show_credentials = false;
  std::string ca_file;
  Duration::rep timeout = NetworkOptions().timeout.count();
  bool no_stun_turn = false;
  std::vector<std::string> without;
  std::string log_level = "error";
  std::string file = "-";
};

// The parser keeps references to the fields, so `arguments` has to stay in place until parse has
// returned. An option that needs `network` is refused without `--network`.
void declareArguments(CLI::App& app, Arguments& arguments) {
  // "rest" is no scripted name. It is added here so that `--without rest` passes the check, and
  // runtimeOptions in the session turns it into a layer setting.
  auto omissible = scripted::omissibleNames();
  omissible.insert(omissible.begin(), "rest");

  app.add_flag("--brief", arguments.brief, "Print a timeline for people in place of JSON");
  auto* network = app.add_flag("--network", arguments.network, "Use real time, and real HTTP, websocket and DNS");
  app.add_option("--ca-file", arguments.ca_file, "PEM certificates to trust besides the system's")
      ->check(CLI::Validator(CLI::ExistingFile).description(""))
      ->needs(network)
      ->type_name("FILE");
  app.add_flag("--show-credentials", arguments.show_credentials, "Print passwords, tokens and cookies as they are")
      ->needs(network);
  app.add_option("--timeout", arguments.timeout, "How long a server may take")
      ->check(CLI::Range(Duration::rep{1}, Duration(24h).count()).description(""))
      ->needs(network)
      ->capture_default_str()
      ->type_name("MILLISECONDS");
  // Without allow_extra_args(false) a vector option would also take the arguments after it, so in
  // `--without rest lines.jsonl` the file would be read as a second name. Several names need the
  // option repeated.
  app.add_option("--without", arguments.without, "Leave out the REST stack, an engine or an optional primitive")
      ->check(CLI::IsMember(omissible).description(""))
      ->allow_extra_args(false)
      ->type_name("NAME");
  app.add_flag("--no-stun-turn", arguments.no_stun_turn, "Use no STUN or TURN server that provisioning names");
  // The transform also rewrites the text to the listed spelling, so WARN arrives as "warn".
  // sessionOptions depends on that, because it compares exactly.
  app.add_option("--log", arguments.log_level, "The lowest level that is logged")
      ->transform(
          CLI::IsMember(std::vector<std::string>(kLogLevelNames.begin(), kLogLevelNames.end()), CLI::ignore_case))
      ->capture_default_str()
      ->type_name("LEVEL");
  app.add_option("FILE", arguments.file, "The lines to play; standard input for - or none");
}

// The level is the position of its name: "warn" is at index 2 and so becomes the LogLevel with the
// value 2. A name outside the list would give 4, past the last level.
SessionOptions sessionOptions(const Arguments& arguments) {
  return {
      .without = {arguments.without.begin(), arguments.without.end()},
      .stun_turn = kBuiltWithStunTurn && !arguments.no_stun_turn,
      .log_level =
          static_cast<LogLevel>(std::ranges::find(kLogLevelNames, arguments.log_level) - kLogLevelNames.begin()),
      .log =
          [](LogLevel level, std::string_view line) {
            std::cerr << concat(kLogLevelNames.at(static_cast<std::size_t>(level)), ": ", line, '\n');
          },
  };
}

std::unique_ptr<Output> newOutput(const Arguments& arguments, const Clock& clock) {
  // A run on a real account is pasted about, whereas a scripted run holds only what its input says.
  const auto credentials = arguments.network && !arguments.show_credentials ? Credentials::Hidden : Credentials::Shown;
  if (arguments.brief) return std::make_unique<BriefOutput>(std::cout, clock, credentials);
  return std::make_unique<JsonOutput>(std::cout, clock, credentials);
}

std::unique_ptr<World> newWorld(const Arguments& arguments) {
  if (!arguments.network) return std::make_unique<SimulatedWorld>();
#if PAL_BUILD_NETWORK
  return std::make_unique<NetworkWorld>(
      NetworkOptions{.timeout = Duration(arguments.timeout), .ca_file = arguments.ca_file});
#else
  throw std::runtime_error("this build is without the network engines");
#endif
}

// The session refers to the world and the output, so it is made last and destroyed first.
int play(const Arguments& arguments) {
  const auto world = newWorld(arguments);
  Input input(arguments.file, *world);
  const auto output = newOutput(arguments, world->clock());
  Session session(*world, *output, sessionOptions(arguments));
  bool all_good = true;
  while (const auto line = input.nextLine()) {
    // `&=` evaluates its right side even after a failure, so a bad line affects the exit status
    // but the lines after it are still played.
    all_good &= line->too_long ? session.refuseTooLong() : session.play(line->text);
  }
  // The world finishes first: a transaction whose answer is still on its way can then end, and
  // session.finish does not report it as live.
  world->finish();
  session.finish();

  // A read failure outranks bad lines: the status is 2 even when a line before it was refused.
  if (input.failed()) {
    std::cerr << "pal-console: cannot read " << arguments.file << '\n';
    return kUsageStatus;
  }
  return all_good ? 0 : kBadLineStatus;
}

int run(int argc, char** argv) {
  CLI::App app("Plays lines of JSON through the protocol-adapter layer, and prints what happens.", "pal-console");
  Arguments arguments;
  declareArguments(app, arguments);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A request for help also arrives as a ParseError, and exit prints it and returns 0. The
    // library's various error codes are all folded into 2.
    return app.exit(error) == 0 ? 0 : kUsageStatus;
  }
  return play(arguments);
}

}  // namespace
}  // namespace pal::console

int main(int argc, char** argv) try { return pal::console::run(argc, argv); } catch (const std::exception& exception) {
  std::cerr << "pal-console: " << exception.what() << '\n';
  return pal::console::kUsageStatus;
}
