// The console's output for people: an aligned timeline, under the input's comments as headings.
#pragma once

#include <iosfwd>

#include "console/credentials.hpp"
#include "console/output.hpp"

namespace pal::console {

/// It shows only a few telling fields of each element, so no credential reaches the screen unless `show` asks for it,
/// and not even then where credentials are hidden.
class BriefOutput final : public Output {
 public:
  BriefOutput(std::ostream& stream, const Clock& clock, Credentials credentials = Credentials::Shown)
      : stream_(stream), clock_(clock), credentials_(credentials) {}

  void result(std::string_view id, const ResultCode& code, const Element& answer) override;
  void progress(std::string_view id, std::string_view name, const Element& information) override;
  void ended(std::string_view id) override;
  void makePersistent(std::span<const std::string_view> /*path*/, const Element& /*element*/) override {}
  void engineCall(const scripted::EngineCall& call) override;
  void section(std::string_view name, const Element& element) override;
  void badLine(std::size_t line_number, std::string_view reason) override;
  void notice(std::string_view id, std::string_view text) override;
  void stillLive(std::string_view id, std::string_view method) override;
  void comment(std::string_view text) override;
  void fromClient(std::string_view id, std::string_view name, const Element& parameters) override;
  void fromEngine(std::string_view id, std::string_view engine, std::string_view name, const Element& element) override;

 private:
  void write(std::string_view id, std::string_view party, std::string_view what, std::string_view details);
  /// The one way out, through which every value passes.
  void emit(std::string_view line);

  std::ostream& stream_;
  const Clock& clock_;
  Credentials credentials_;
  bool needs_gap_ = false;  // Before the next heading.
};

}  // namespace pal::console
