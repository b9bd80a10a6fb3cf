#include "rest/features/feature_edits.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "main/dialling/uri.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "main/rest_core/user_features.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr int kParallelTargets = 20;
constexpr std::string_view kAnyRest = ".*";

// As text, whatever JSON kind the member had.
void writeParameter(FeatureEdit& edit, const Element& object, std::string_view name) {
  if (const auto text = edit.parameters.getChildText(name)) edit.write(object, newElement(name, *text));
}

// A target word in the own domain. The server takes "voicemail" as it is here.
std::string mapCfuTargetforFeature(const Association& assoc, const std::string& destination) {
  const auto domain = assoc.getChildText("domain", "domainName");
  const auto word = before(destination, "@");
  const auto host = after(destination, "@");
  if (!domain || (host && host != domain) || mapCfuTarget(word) == word) return destination;
  return concat(word == "voicemail" ? Text(word) : mapCfuTarget(word), '@', domain);
}

// `stored` is the parameter in the form that the server keeps.
void editDestination(FeatureEdit& edit, const Text& stored) {
  const auto data = edit.data();
  const auto wanted = edit.parameters.getChildText("destinationUri");
  if (!wanted || !data || is_equal_dest_number(wanted, data.getChildText("destinationUri"))) return;
  if (wanted->empty()) {
    data.removeChild("destinationUri");
  } else {
    data.replaceText("destinationUri", stored);
  }
  edit.changed = true;
}

Text normalizedDestination(const FeatureEdit& edit) {
  return normalizeFeatureDestUri(edit.assoc, edit.parameters.getChildText("destinationUri"));
}

// Every origin matches as a prefix. A ".*" that already says so is kept from the normalization, which would drop the
// full stop and count the star as a digit.
Text originPattern(const Association& assoc, std::string_view origin) {
  auto user = before(origin, "@");
  const auto at_host = origin.substr(user.size());
  if (user == kAnyRest) return normalizeCFSOriginUri(concat(user, '@'));
  if (user.ends_with(kAnyRest)) user.remove_suffix(kAnyRest.size());
  return normalizeCFSOriginUri(normalizeFeatureDestUri(assoc, concat(user, at_host)));
}

// With `insert` or `delete` children the parameter edits the stored list. Without them it is the new list.
Element editedDeviceIds(const Element& stored, const Element& wanted) {
  auto ids = newJsonArray("dndDevIds");
  std::set<std::string_view> listed;
  const auto add = [&](const Element& entry) { listed.insert(ids.appendChild(entry).textView()); };

  if (wanted.hasAnyChild({"insert", "delete"})) {
    std::set<std::string_view> deleted;
    for (const auto& id : wanted.children("delete")) deleted.insert(id.textView());
    for (const auto& id : stored.children()) {
      if (!deleted.contains(id.textView())) add(newJsonInteger("id", id.textView()));
    }
  }
  for (const auto& id : wanted.children()) {
    const auto entry = newJsonInteger("id", id.textView());
    if (id.getName() != "delete" && !listed.contains(entry.textView())) add(entry);
  }
  return ids;
}

Element findParallelRingingTargetByIndex(const Element& targets, int index) {
  for (const auto& target : targets.children()) {
    if (target.getChildText("index") == concat(index)) return target;
  }
  return {};
}

Element newParallelRingingTarget(int index, const Element& uri) {
  return newJsonObject("timeTarget", {newJsonNumber("index", index), uri, newJsonNumber("uriRepetition", 0),
                                      newJsonBoolean("active", true), newJsonNumber("timetableId", 0),
                                      newJsonBoolean("colp", false), newJsonNumber("timeout", 0)});
}

// Absent for a target that is dropped or never was.
Element withWantedUri(FeatureEdit& edit, Element target, int index, const Text& wanted) {
  if (!wanted || is_equal_dest_number(wanted, target.getChildText("uri"))) return target;
  const bool names_party = std::ranges::any_of(*wanted, [](char c) { return isDigit(c) || isLower(c) || c == '@'; });
  edit.changed |= names_party || target;
  if (!names_party) return {};
  const auto uri = newJsonString("uri", *normalizeFeatureDestUri(edit.assoc, wanted));
  if (!target) return newParallelRingingTarget(index, uri);
  target.replaceChild(uri);
  return target;
}

// An enabling that names destinations means those and no others, except where the client says otherwise.
std::optional<bool> wantedActivity(const FeatureEdit& edit, int index, bool names_destinations) {
  const auto flag = edit.parameters.getChildText(concat("destinationActive", index));
  if (startsWithAnyOf(flag, "Tt1Aa")) return true;
  if (startsWithAnyOf(flag, "Ff0Ii")) return false;
  if (flag || !edit.enables || !names_destinations) return std::nullopt;
  return edit.parameters.hasChild(concat("destinationUri", index));
}

}  // namespace

Element FeatureEdit::data() const { return unlessNull(record.getChild(data_key)); }

void FeatureEdit::write(const Element& object, const Element& member) {
  if (!object || !member) return;
  object.replaceChild(member);
  changed = true;
}

void editForward(FeatureEdit& edit) {
  editDestination(edit, normalizedDestination(edit));
  writeParameter(edit, edit.record, "timeTableActive");
}

void editUnconditionalForward(FeatureEdit& edit) {
  editDestination(edit, mapCfuTargetforFeature(edit.assoc, concat(normalizedDestination(edit))));
  writeParameter(edit, edit.record, "timeTableActive");
}

void editNotReachableForward(FeatureEdit& edit) {
  editForward(edit);
  writeParameter(edit, edit.data(), "timeout");
  writeParameter(edit, edit.data(), "notifyCall");
}

void editSelectiveForward(FeatureEdit& edit) {
  editForward(edit);
  const auto origin = edit.parameters.getChildText("originatingUri");
  const auto stored = edit.data().getChildText("originatingUri");
  if (!origin || is_equal_dest_number(normalizeCFSOriginUri(origin), stored)) return;
  edit.write(edit.data(), newElement("originatingUri", *originPattern(edit.assoc, *origin)));
}

void editClir(FeatureEdit& edit) { writeParameter(edit, edit.data(), "condition"); }

void editCentralDnd(FeatureEdit& edit) {
  const auto data = edit.data();
  writeParameter(edit, data, "condition");
  writeParameter(edit, data, "mode");
  if (const auto wanted = edit.parameters.getChild("dndDevIds")) {
    edit.write(data, editedDeviceIds(data.getChild("dndDevIds"), wanted));
  }
}

void editParallelRinging(FeatureEdit& edit) {
  const auto data = edit.data();
  if (!data) return;
  std::vector<Text> uris;
  for (int index = 1; index <= kParallelTargets; ++index) {
    uris.push_back(edit.parameters.getChildText(concat("destinationUri", index)));
  }
  const bool names_destinations = std::ranges::any_of(uris, [](const Text& uri) { return uri.has_value(); });

  // A new status alone must leave the stored list as it is.
  const bool status_changed = std::exchange(edit.changed, false);
  const auto targets = newJsonArray("timeTargets");
  int index = 0;
  for (const auto& uri : uris) {
    const auto stored = findParallelRingingTargetByIndex(data.getChild("timeTargets"), ++index);
    const auto target = withWantedUri(edit, stored.cloneElement("timeTarget"), index, uri);
    if (const auto active = wantedActivity(edit, index, names_destinations)) {
      edit.write(target, newJsonBoolean("active", *active));
    }
    targets.appendChild(target);
  }
  if (edit.changed) data.replaceChild(targets);
  edit.changed |= status_changed;
}

void editCti(FeatureEdit& edit) {
  const auto data = edit.data();
  for (const std::string_view name : {"devId", "autoAnswerEnabled", "thirdPartyControl"}) {
    const auto wanted = edit.parameters.getChildText(name);
    if (!wanted || wanted == data.getChildText(name)) continue;
    edit.write(data, name == "devId" ? newJsonInteger(name, *wanted) : newJsonBoolean(name, startsTrue(wanted)));
  }
}

void editRichPresence(FeatureEdit& edit) {
  for (const auto& parameter : edit.parameters.children()) {
    if (!parameter.getName().ends_with("Target")) continue;
    const auto target = parameter.textView();
    if (!target.empty() && !edit.data()) edit.record.replaceChild(newJsonObject(edit.data_key));
    edit.write(edit.data(), newJsonString(parameter.getName(), target.empty() ? "inactive" : mapCfuTarget(target)));
    edit.changed = true;
  }
}

}  // namespace pal::velmor_ostrel
