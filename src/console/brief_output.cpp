/*
 * Turns each event of the console into one line of aligned text. The overrides pick a party and a
 * label, take short name=value fields from summary() or, for a section, the whole notation, and
 * hand the parts to write(), which adds the time and the columns and goes through emit() to the
 * stream. Headings go to emit() directly and share with write() only the flag that decides on a
 * blank line before them.
 */
#include "console/brief_output.hpp"

#include <algorithm>
#include <array>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "console/notation.hpp"
#include "pal/runtime/json.hpp"

namespace pal::console {
namespace {

// Counted in bytes, with the space after each field. The "refused" prefix of an engine call comes
// on top.
constexpr std::size_t kDetailsWidth = 72;

// The order here has no effect: fields appear in the order in which the walk meets them.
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
    // Children come before the element's own text, so nested fields claim the width first.
    appendTellingFields(details, child);
    if (child.textView().empty() || std::ranges::count(kTellingFields, child.getName()) == 0) continue;
    const auto field = concat(child.getName(), '=', withUrlCredentialsHidden(child.textView()), ' ');
    // A field that does not fit is left out whole, and a shorter one after it may still go in:
    // with 65 bytes taken, "state=active " (13) is dropped and "code=4 " (7) fits. The trailing
    // space takes part in the duplicate check, so "code=4 " is not found in "code=404 ".
    if (details.size() + field.size() <= kDetailsWidth && !contains(details, field)) details += field;
  }
}

std::string summary(const Element& element) {
  std::string details;
  appendTellingFields(details, element);
  return details;
}

bool isC1Control(std::string_view text, std::size_t at) {
  // U+0080 to U+009F are C2 80 to C2 9F in UTF-8. The casts matter where char is signed: there the
  // byte 9B would be negative and fail the lower bound.
  return text[at] == '\xC2' && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

// Values come from peers and users, and as the log does, a control character reads as a space: none of them can start
// a line of its own or reach the terminal as a command. That holds for C1 controls in UTF-8 too, which some terminals
// obey as well.
std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (isC1Control(text, at)) {
      shown += ' ';
      // Skips the second byte, so the pair gives one space.
      ++at;
    } else {
      shown += isControl(text[at]) ? ' ' : text[at];
    }
  }
  return shown;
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
  // Shown whole rather than as a summary, so this is where credentials_ takes effect.
  write("", "", name, notationOf(element, credentials_));
}

void BriefOutput::badLine(std::size_t line_number, std::string_view reason) {
  write("", "error", concat("line ", line_number), reason);
}

void BriefOutput::notice(std::string_view id, std::string_view text) { write(id, "notice", text, ""); }

void BriefOutput::stillLive(std::string_view id, std::string_view method) { write(id, "still live", method, ""); }

void BriefOutput::comment(std::string_view text) {
  // Set by write() and cleared here, so a blank line parts a heading from the events before it,
  // but not from another heading, nor the first one from the top.
  if (std::exchange(needs_gap_, false)) stream_ << '\n';
  emit(text);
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
  // A stream of its own keeps the format flags off stream_ and lets emit() see the finished line.
  // Widths are minimums, so a long id shifts the rest of its line. The label is padded to 26 only
  // when details follow, which leaves no trailing blanks.
  std::ostringstream line;
  line << std::right << std::fixed << std::setprecision(3) << std::setw(9) << seconds.count() << "  " << std::left
       << std::setw(4) << id << std::right << std::setw(10) << party << "  " << std::left
       << std::setw(details.empty() ? 0 : 26) << what << (details.empty() ? "" : " ") << details;
  emit(std::move(line).str());
  needs_gap_ = true;
}

void BriefOutput::emit(std::string_view line) { stream_ << printable(line) << '\n' << std::flush; }

}  // namespace pal::console
