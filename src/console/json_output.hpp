// The console's output for programs: one JSON object on each line.
#pragma once

#include <iosfwd>

#include "console/credentials.hpp"
#include "console/output.hpp"

namespace pal::console {

// Keeps no state between events: each override builds its object, and write() sends it out whole,
// with credentials hidden when credentials_ says so. The stream and the clock are held by
// reference and must outlive it.
class JsonOutput final : public Output {
 public:
  JsonOutput(std::ostream& stream, const Clock& clock, Credentials credentials = Credentials::Shown)
      : stream_(stream), clock_(clock), credentials_(credentials) {}

  void result(std::string_view id, const ResultCode& code, const Element& answer) override;
  void progress(std::string_view id, std::string_view name, const Element& information) override;
  void ended(std::string_view id) override;
  void makePersistent(std::span<const std::string_view> path, const Element& element) override;
  void engineCall(const scripted::EngineCall& call) override;
  void section(std::string_view name, const Element& element) override;
  void badLine(std::size_t line_number, std::string_view reason) override;
  void notice(std::string_view id, std::string_view text) override;
  void stillLive(std::string_view id, std::string_view method) override;

 private:
  // A member that is written in the console's notation.
  struct Notation {
    // Written between quotes without escaping, so it has to be a plain name such as "answer".
    std::string_view key;
    Element element;  ///< Left out when absent.
  };

  // Puts "at" and "id" before the given members.
  Element newLine(TextView id, std::initializer_list<Element> members) const;
  // Joins line, notation and the members of tail, in that order, into one object.
  void write(const Element& line, const Notation& notation = {}, const Element& tail = {});

  std::ostream& stream_;
  const Clock& clock_;
  Credentials credentials_;
};

}  // namespace pal::console
