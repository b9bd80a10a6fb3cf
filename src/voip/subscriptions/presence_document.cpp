/*
 * Folds one presence document into a Presence that may already hold what earlier documents said.
 * The basic status and the activity are reset first; then each tuple adds status, contact and call
 * forwarding, and each person element adds rich presence. An activities element is read into a
 * fresh record, which replaces the held one only if it names an activity and has not expired. No
 * state is kept outside the Presence passed in, so one document can be read into a stored state
 * and into an empty one.
 */
#include "voip/subscriptions/presence_document.hpp"

#include <array>
#include <span>

namespace pal::pjsip {
namespace {

struct ActivityWord {
  std::string_view word;
  std::string_view activity;
};

constexpr auto kActivityTags = std::to_array<ActivityWord>({
    {"away", "AWAY"},
    {"busy", "DND"},
    {"meeting", "MEETING"},
    {"lunch", "LUNCH"},
    {"vacation", "VACATION"},
});

constexpr auto kOtherActivities = std::to_array<ActivityWord>({
    {"homeoffice", "HOME_OFFICE"},
    {"outofoffice", "OUT_OF_OFFICE"},
    {"sick", "ILLNESS"},
});

// The first row whose word occurs anywhere in the text wins, so a prefixed tag such as "rpid:away"
// gives "AWAY".
TextView activityIn(std::string_view text, std::span<const ActivityWord> table) {
  for (const auto& row : table) {
    if (contains(text, row.word)) return row.activity;
  }
  return std::nullopt;
}

// Definitions under richPresenceDefs go before the built-in words: "sick" becomes "SICK" if such a
// definition exists, else "ILLNESS". An unknown text leaves the activity as it was.
void readOtherActivity(const Association& assoc, RichPresence& rich, std::string_view text) {
  if (auto name = toUpper(text); assoc.hasChild("richPresenceDefs", name)) {
    rich.activity = std::move(name);
  } else if (const auto activity = activityIn(text, kOtherActivities)) {
    rich.activity = activity;
  } else {
    assoc.warn("unknown rich presence other ", text);
  }
}

// Names come with any namespace prefix, so a tag is known by the word that it contains.
void readActivityTag(const Association& assoc, RichPresence& rich, const Element& tag) {
  const auto name = tag.getName();
  if (contains(name, "available")) {
    rich.activity = "ONLINE";
  } else if (contains(name, "note")) {
    rich.note = tag.getText();
  } else if (contains(name, "target")) {
    rich.cfuTarget = tag.getText();
  } else if (const auto activity = activityIn(name, kActivityTags)) {
    rich.activity = activity;
  } else if (contains(name, "other")) {
    readOtherActivity(assoc, rich, tag.textView());
  } else {
    assoc.warn("unknown rich presence tag ", name);
  }
}

// Texts of four characters or fewer count as no subactivity.
Text subactivityName(std::string_view text) {
  if (text.size() <= 4) return std::nullopt;
  return equalsIgnoreCase(text, "INACALL") ? "IN_A_CALL" : toUpper(text);
}

void update_rich_presence(const Association& assoc, RichPresence& held, const Element& activities,
                          std::string_view subactivity) {
  RichPresence read{
      .validFrom = activities.getAttr("from"),
      .validUntil = activities.getAttr("until"),
      .subactivity = subactivityName(subactivity),
      .cfuTarget = activities.getAttr("fwdUri"),
      .cfbnTarget = activities.getAttr("fwdBUri"),
  };
  // Tags are read after the attributes, so a target tag overrides the fwdUri attribute.
  for (const auto& tag : activities.children()) readActivityTag(assoc, read, tag);
  // An end in 1970 marks an expired activity. The held record then stays, though
  // update_presence_state has already cleared its activity.
  if (contains(read.validUntil, "1970")) {
    assoc.warn("update_rich_presence: activity ", read.activity, " already expired");
    return;
  }
  if (!read.activity) return;
  // The held activity is cleared before each document, so the two match when an earlier activities
  // element of the same document gave the same one. Its note and validity then fill the gaps.
  if (read.activity == held.activity) {
    read.note = firstPresent(read.note, held.note);
    read.validFrom = firstPresent(read.validFrom, held.validFrom);
    read.validUntil = firstPresent(read.validUntil, held.validUntil);
  }
  held = std::move(read);
}

void update_cfx_targets(Presence& presence, const Element& status) {
  const auto feature = status.getAttr("feature");
  const auto state = status.getAttr("state");
  if (!feature || !state) return;
  // An entry without a value means that the forwarding is known to be off, while a missing entry
  // means that nothing was said about it. An active one without a target gets "unknown", so that
  // it still counts as on.
  presence.forwardings[toUpper(*feature)] =
      equalsIgnoreCase(state, "active") ? Text(status.getAttr("target").value_or("unknown")) : std::nullopt;
}

void readTuple(Presence& presence, const Element& tuple) {
  const auto status = tuple.getChild("status");
  const auto basic = status.getChildText("basic");
  // A closed tuple changes nothing here, so it cannot undo the status or contact of an open one
  // before it. Its forwarding attributes are still read below.
  if (basic && !equalsIgnoreCase(basic, "CLOSED") && !equalsIgnoreCase(basic, "OFFLINE")) {
    presence.basic = toUpper(*basic);
    presence.contact = firstPresent(tuple.getChildText("contact"), presence.contact);
  }
  update_cfx_targets(presence, status);
}

void readPerson(const Association& assoc, Presence& presence, const Element& person) {
  const auto subactivity = person.getChild("subactivity");
  for (const auto& child : person.children()) {
    if (contains(child.getName(), "activities")) {
      update_rich_presence(assoc, presence.rich, child, subactivity.textView());
    }
  }
}

}  // namespace

void update_presence_state(const Association& assoc, Presence& presence, const Element& document) {
  presence.basic = "OFFLINE";
  presence.rich.activity.reset();
  for (const auto& child : document.children()) {
    if (child.getName() == "tuple") {
      readTuple(presence, child);
    } else if (contains(child.getName(), "person")) {
      readPerson(assoc, presence, child);
    }
  }
}

}  // namespace pal::pjsip
