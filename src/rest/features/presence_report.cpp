/*
 * Turns one presence record of the server into the children of a report for the client. Basic and
 * call state are worked out from the record's flags, and an unknown flag gives no value instead of
 * a guess. The rich part is a changed copy of the whole record, in which times, forward targets
 * and labels are put into the client's form.
 */
#include "rest/features/presence_report.hpp"

#include "main/rest_core/server_time.hpp"
#include "main/rest_core/user_features.hpp"
#include "rest/features/presence_definitions.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kForwards = "callForwardForPresence";

TextView registrationPresence(const Element& record) {
  const auto registered = record.getChildText("registered");
  if (startsTrue(registered)) return "ONLINE";
  return startsFalse(registered) ? TextView("OFFLINE") : std::nullopt;
}

TextView basicPresence(const Element& record) {
  // Blocking hides the registration: a blocked user is not shown as online or offline.
  return startsTrue(record.getChildText("blocked")) ? "BLOCKED" : registrationPresence(record);
}

TextView callStatePresence(const Element& record) {
  const auto talking = record.getChildText("talking");
  if (startsTrue(talking)) return "BUSY";
  // Not talking is no state of its own, so the registration fills in. With talking false, a
  // registered user is ONLINE, an unregistered one OFFLINE, and one of unknown registration IDLE.
  // Without the talking flag there is no value at all.
  return startsFalse(talking) ? TextView(registrationPresence(record).value_or("IDLE")) : std::nullopt;
}

TextView forwardPrefix(TextView feature) {
  if (feature == "CALL_FORWARD_UNCONDITIONAL") return "cfu";
  return feature == "CALL_FORWARD_BUSINESS_NUMBER" ? TextView("cfbn") : std::nullopt;
}

void addForwards(const Element& record, const Element& report) {
  for (const auto& forward : record.getChild(kForwards).children()) {
    const auto prefix = forwardPrefix(forward.getChildText("featName"));
    const auto enabled = forward.getChildText("enabled");
    // Other kinds of forwarding have no prefix and are not reported.
    if (!prefix || !enabled) continue;
    // Gives names such as cfuEnabled and cfbnDestination. Replacing means that a later entry of
    // the same kind wins over an earlier one.
    report.replaceText(concat(prefix, "Enabled"), enabled);
    report.replaceText(concat(prefix, "Destination"), forward.getChildText("destination"));
  }
}

Element richPresence(const Association& assoc, const Element& record) {
  auto rich = record.cloneElement("richPresence");
  // Already reported beside this element by addForwards. Removing it from the clone leaves the
  // server's record as it was.
  rich.removeChild(kForwards);
  replace_millis_by_utc(rich, "modifiedOn");
  replace_millis_by_utc(rich, "validUntil");
  replaceCFxTarget(rich, "cfuTarget");
  replace_activity_label(assoc, rich);
  if (const auto stored = rich.removeChild("featureData")) {
    const auto targets = rich.appendChild(newElement("cfuTargets"));
    // Each target keeps its name, and only its value is converted.
    for (const auto& target : stored.children()) targets.appendText(target.getName(), getCfuTarget(target.textView()));
  }
  return rich;
}

}  // namespace

void forwardPresenceInfo(const Association& assoc, const Element& record, const Element& report) {
  report.appendText("basicPresence", basicPresence(record));
  addForwards(record, report);
  report.appendText("callStatePresence", callStatePresence(record));
  report.appendChild(richPresence(assoc, record));
}

}  // namespace pal::velmor_ostrel
