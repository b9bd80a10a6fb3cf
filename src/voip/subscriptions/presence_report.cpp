/*
 * Builds the "Presence" report from an entity's presence and its dialogs. consolidate_presence
 * first folds both into one status, a call state and a remote party; indicate_presence then writes
 * these and the details into one information element and sends it as progress on the given
 * transaction. The inputs are only read, so stored states and freshly read ones can be reported
 * alike. Forwarding has to be written before rich presence, which reads the forwarding
 * destinations back from the element.
 */
#include "voip/subscriptions/presence_report.hpp"

#include "main/core/stacks.hpp"
#include "main/dialling/party.hpp"
#include "main/dialling/sip_numbers.hpp"
#include "voip/report.hpp"

namespace pal::pjsip {
namespace {

// The status always has a value. The call state stays empty when no dialogs are known and the
// entity is not blocked.
struct Consolidated {
  std::string status;
  Text basic;
  Text call_state;
  Text remote_uri;
  Text remote_display;
};

// Other values pass through unchanged, among them "BLOCKED", which consolidate_presence tests for.
std::string basicStatus(const std::string& basic) {
  if (basic == "OPEN") return "ONLINE";
  return basic == "CLOSED" || basic.size() <= 1 ? "OFFLINE" : basic;
}

// Finds ";user=conference" and ";service=conference", with the name of the parameter read loosely.
bool namesConference(std::string_view uri) {
  for (auto rest = after(uri, ";"); rest; rest = after(*rest, ";")) {
    // Skips the rest of the name, using the letters of "service", which also cover "user" after
    // its first letter. In "user=conference" the search from index 1 passes "ser" and stops at the
    // "=" at index 4, where "=conference" matches.
    const auto name_end = rest->find_first_not_of("servic", 1);
    if (!startsWithAnyOf(rest, "us") || name_end == std::string_view::npos) continue;
    if (rest->substr(name_end).starts_with("=conference")) return true;
  }
  return false;
}

// The remote party is that of the first connected call, else that of the first one that rings.
void foldDialogs(Consolidated& folded, const Dialogs& dialogs) {
  bool remote_connected = false;
  for (const auto& [id, record] : dialogs) {
    // Any state other than these two counts as connected.
    const bool rings = equalsIgnoreCase(record.state, "early") || equalsIgnoreCase(record.state, kPickupDialogState);
    // Once the status is "BUSY" it stays so. A ringing call followed by a connected one gives
    // "RINGING", then "BUSY", and the remote party changes to that of the connected call.
    const bool connected = !rings || folded.status == "BUSY";
    folded.call_state = folded.status = connected ? "BUSY" : "RINGING";
    if (record.remote_uri && (!folded.remote_uri || (connected && !remote_connected))) {
      folded.remote_uri = record.remote_uri;
      folded.remote_display = record.remote_display;
      remote_connected = connected;
    }
  }
  // Only the status becomes "MEETING"; the call state remains "BUSY".
  if (folded.status == "BUSY" && folded.remote_uri && namesConference(*folded.remote_uri)) folded.status = "MEETING";
}

Consolidated consolidate_presence(const Presence& presence, const std::optional<Dialogs>& dialogs) {
  // An existing but empty dialog map is enough for "ONLINE". A basic status overrides this, and
  // any dialog in turn overrides the basic status unless that is "BLOCKED".
  Consolidated folded{.status = dialogs ? "ONLINE" : "OFFLINE"};
  if (presence.basic) folded.basic = folded.status = basicStatus(*presence.basic);
  // A blocked entity is reported as "IDLE" and its dialogs are left out, so neither its calls nor
  // its remote party show.
  const bool blocked = folded.status == "BLOCKED";
  if (dialogs || blocked) folded.call_state = "IDLE";
  if (dialogs && !blocked) foldDialogs(folded, *dialogs);
  return folded;
}

void appendForwarding(const Element& information, const Presence& presence, std::string_view feature) {
  const auto entry = presence.forwardings.find(toUpper(feature));
  // No entry means that nothing is known, so neither field is written. An entry without a
  // destination is written as not enabled.
  if (entry == presence.forwardings.end()) return;
  information.appendText(concat(feature, "Enabled"), booleanText(entry->second.has_value()));
  information.appendText(concat(feature, "Destination"), entry->second);
}

void appendRichPresence(const Association& assoc, const Element& information, const RichPresence& rich) {
  // Without an activity the whole element is left out, even if a note or targets are held.
  if (!rich.activity) return;
  const auto element = information.appendChild(newElement("richPresence", {newElement("activity", *rich.activity)}));
  if (const auto* rest = stacks(assoc).rest) {
    rest->replace_activity_label(assoc, element);
  } else {
    // Without a REST stack to supply the label, the activity's own name serves as label and icon.
    element.appendText("activityLabel", rich.activity);
    element.appendText("activityIcon", rich.activity);
  }
  element.appendText("enhancedActivity", longerThan(rich.subactivity, 5) ? rich.subactivity : "NONE");
  element.appendText("note", rich.note);
  element.appendText("cfuTarget", rich.cfuTarget);
  element.appendText("cfbnTarget", rich.cfbnTarget);
  element.appendText("validFrom", rich.validFrom);
  element.appendText("validUntil", rich.validUntil);
  // A target missing from the rich presence is taken from the forwarding fields that
  // appendForwarding has written into the same element.
  if (!rich.cfuTarget) element.appendText("cfuTarget", information.getChildText("cfuDestination"));
  if (!rich.cfbnTarget) element.appendText("cfbnTarget", information.getChildText("cfbnDestination"));
}

bool isValueCharacter(char c) { return isLetterOrDigit(c) || c == '_' || c == '-'; }

// An occurrence whose value does not start with a letter or digit is skipped. In
// ";user=;user=phone" the first one is empty, so the result is "phone".
TextView uriParameter(std::string_view uri, std::string_view mark) {
  for (auto rest = after(uri, mark); rest; rest = after(*rest, mark)) {
    if (!rest->empty() && isLetterOrDigit(rest->front())) return leadingRun(*rest, isValueCharacter);
  }
  return std::nullopt;
}

void appendRemoteParty(const Association& assoc, const Element& information, const Consolidated& folded) {
  if (!folded.remote_uri) return;
  // The parameters found below are views into this lower-case copy, so it has to live until they
  // are written.
  const auto uri = toLower(*folded.remote_uri);
  // An anonymous caller gets no number or name in the report, but the user and service parameters
  // are still written.
  if (!contains(uri, ":anonymous@") && before(uri, "@") != "anonymous") {
    replace_uri_and_number(assoc, information, "remote", pjsip::to_canonical(assoc, folded.remote_uri));
    information.appendText("remoteDisplayName", folded.remote_display);
  }
  const auto user = uriParameter(uri, ";user=");
  const auto service = uriParameter(uri, ";service=");
  information.appendText("remoteUserParam", user);
  information.appendText("remoteService", service);
  if (contains(user, "conference") || contains(service, "conference")) {
    information.appendChild(newJsonBoolean("remoteIsConference", true));
  }
}

}  // namespace

void indicate_presence(Association& assoc, Transaction& transaction, std::string_view entity, const Presence& presence,
                       const std::optional<Dialogs>& dialogs, TextView monitor_id) {
  const auto folded = consolidate_presence(presence, dialogs);
  if (folded.basic) assoc.info("consolidate_presence: ", entity, " has the basic status ", folded.basic);

  const auto information = newInformation();
  replace_uri_and_number(assoc, information, "buddy", pjsip::to_canonical(assoc, entity));
  information.appendText("presenceStatus", folded.status);
  information.appendText("basicPresence", folded.basic);
  appendForwarding(information, presence, "cfu");
  appendForwarding(information, presence, "cfbn");
  information.appendText("callStatePresence", folded.call_state);
  appendRichPresence(assoc, information, presence.rich);
  information.appendText("sipContact", presence.contact);
  appendRemoteParty(assoc, information, folded);
  information.appendText("monitorTransactionID", monitor_id);
  progress(assoc, transaction, "Presence", withStack(information));
}

}  // namespace pal::pjsip
