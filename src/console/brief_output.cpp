#include "console/brief_output.hpp"

#include <algorithm>
#include <array>
#include <iomanip>
#include <ostream>

#include "console/notation.hpp"
#include "pal/runtime/json.hpp"

namespace pal::console {
namespace {

constexpr std::size_t kDetailsWidth = 72;

constexpr auto kTellingFields = std::to_array<std::string_view>(
    {"userInput",   "indicated",   "normalizedUri",  "sipUri",        "monitorUri",
     "buddyUri",    "dst_uri",     "destinationUri", "callID",        "call_id",
     "heldCall",    "To",          "event",          "state",         "media_status",
     "status",      "last_status", "code",           "renew",         "tone",
     "sipStatus",   "expires",     "cause",          "basicPresence", "callStatePresence",
     "featureName", "name",        "lastName",       "resultCode",    "msToWakeup",
     "failure"});

// A credential is skipped with all that it holds, whatever the names inside.
void appendTellingFields(std::string& details, const Element& element) {
  for (const auto& child : element.children()) {
    if (child.getName() == "versions" || child.isSecret() || isCredentialName(child.getName())) continue;
    appendTellingFields(details, child);
    if (child.textView().empty() || std::ranges::count(kTellingFields, child.getName()) == 0) continue;
    const auto field = concat(child.getName(), '=', withUrlCredentialsHidden(child.textView()), ' ');
    if (details.size() + field.size() <= kDetailsWidth && !contains(details, field)) details += field;
  }
}

std::string summary(const Element& element) {
  std::string details;
  appendTellingFields(details, element);
  return details;
}

std::string_view shortName(std::string_view engine) {
  if (engine == scripted::kVelmorOstrel) return "rest";
  return engine == scripted::kDnsResolver ? "dns" : engine;
}

}  // namespace

void BriefOutput::result(std::string_view id, const ResultCode& code, const Element& answer) {
  const auto& number = code.number();
  write(id, "client <", concat("result ", number ? concat(*number) : code.text().value_or("(none)")), summary(answer));
}

void BriefOutput::progress(std::string_view id, std::string_view name, const Element& information) {
  write(id, "client <", name, summary(information));
}

void BriefOutput::ended(std::string_view) {}

void BriefOutput::engineCall(const scripted::EngineCall& call) {
  if (call.engine == scripted::kPal || call.primitive.ends_with("listen")) return;

  std::string what(call.primitive);
  auto details = summary(call.argument);
  if (call.primitive == "submit" && call.engine == scripted::kSipcsta) what = call.argument.getName();
  if (call.primitive == "submit" && call.engine == scripted::kVelmorOstrel) {
    // A query may hold a token.
    what = concat(requestMethod(call.argument), ' ', before(requestPath(call.argument), "?"));
  }
  if (call.returned < 0) details = concat("refused (", call.returned, ") ", details);
  write(call.id, concat(shortName(call.engine), " <"), what, details);
}

void BriefOutput::section(std::string_view name, const Element& element) {
  write("", "", name, notationOf(element, credentials_));
}

void BriefOutput::badLine(std::size_t line_number, std::string_view reason) {
  write("", "error", concat("line ", line_number), reason);
}

void BriefOutput::notice(std::string_view id, std::string_view text) { write(id, "notice", text, ""); }

void BriefOutput::comment(std::string_view text) {
  stream_ << (std::exchange(needs_gap_, false) ? "\n" : "") << text << '\n';
}

void BriefOutput::fromClient(std::string_view id, std::string_view name, const Element& parameters) {
  write(id, "client >", name, summary(parameters));
}

void BriefOutput::fromEngine(std::string_view id, std::string_view engine, std::string_view name,
                             const Element& element) {
  write(id, concat(shortName(engine), " >"), name, summary(element));
}

void BriefOutput::write(std::string_view id, std::string_view party, std::string_view what, std::string_view details) {
  const std::chrono::duration<double> seconds = clock_.elapsed();
  details = trim(details);
  stream_ << std::right << std::fixed << std::setprecision(3) << std::setw(9) << seconds.count() << "  " << std::left
          << std::setw(4) << id << std::right << std::setw(10) << party << "  " << std::left
          << std::setw(details.empty() ? 0 : 26) << what << (details.empty() ? "" : " ") << details << '\n'
          << std::flush;
  needs_gap_ = true;
}

}  // namespace pal::console
