// One association, played from lines of JSON. docs/console.md describes the lines.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "console/output.hpp"
#include "console/world.hpp"
#include "engines/scripted/scripted_engines.hpp"

namespace pal::console {

struct SessionOptions {
  scripted::Names without = {};  ///< "rest", or any of scripted::omissibleNames.
  bool stun_turn = kBuiltWithStunTurn;
  LogLevel log_level = LogLevel::Warn;
  std::function<void(LogLevel, std::string_view)> log = nullptr;
};

class Session {
 public:
  Session(World& world, Output& output, const SessionOptions& options);

  /// False for a bad line, which is reported and changes nothing.
  bool play(std::string_view line);
  /// Reads the line by taking its members out, so a line that another handle still reaches is played from a copy.
  bool play(Element parsed_line);
  /// Counts a line that was too long to be read, and reports it.
  bool refuseTooLong();
  /// After the last line: tells of each transaction that is still live, in the order in which they were made.
  void finish();

  Runtime& runtime() { return runtime_; }

 private:
  void playCommand(const Element& line);
  void putSections(const Element& line);
  void call(const Element& line);
  void cancel(const Element& line);
  void advance(const Element& line);
  void show(const Element& line);
  void setReturns(const Element& line);
  void setActive(const Element& line);
  void deliver(const Element& line);

  World& world_;
  Output& output_;
  scripted::ScriptedEngines scripted_;
  Runtime runtime_;
  std::size_t line_number_ = 0;
  /// The operation of the last call with each id.
  std::map<std::string, std::string, std::less<>> called_methods_;
};

}  // namespace pal::console
