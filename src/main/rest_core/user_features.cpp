#include "main/rest_core/user_features.hpp"

#include <algorithm>

#include "main/dialling/party.hpp"
#include "main/rest_core/server_numbers.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kCallTransfer = "CALL_TRANSFER";

struct ForwardTarget {
  std::string_view server;
  std::string_view client;
};

constexpr auto kForwardTargets =
    std::to_array<ForwardTarget>({{"vm", "voicemail"}, {"im", "announcement"}, {"im_vm", "announcement_voicemail"}});

TextView clientTargetName(std::string_view target) {
  const auto* row = std::ranges::find(kForwardTargets, target, &ForwardTarget::server);
  return row != kForwardTargets.end() ? TextView(row->client) : std::nullopt;
}

void replacecfuTargetforfeature(const Element& entry) {
  const auto destination = entry.getChildText("destinationUri").value_or("");
  if (contains(destination, "@")) entry.replaceText("destinationUri", clientTargetName(before(destination, "@")));
}

void checkfortimeplanner(const Element& record, const Element& data, const Element& entry) {
  const auto follows_plan = record.getChild("timeTableActive");
  bool has_active_target = false;
  for (const auto& target : data.getChild("timeTargets").children()) {
    has_active_target |= target.getChildText("active") == "true";
  }
  entry.appendChild(firstPresent(follows_plan, newElement("timeTableActive", "false")));
  entry.appendText("timeTableEntry", booleanText(follows_plan && has_active_target));
}

// What a collector reads, and the entry that it writes.
struct Feature {
  const Association& assoc;
  Element record;
  Element data;
  Element entry;

  void copy(std::string_view name) const { entry.replaceChild(data.getChild(name)); }
};

void collectAll(const Feature& feature) {
  for (const auto& child : feature.data.children()) feature.entry.replaceChild(child);
}

void collectForward(const Feature& feature) {
  feature.copy("destinationUri");
  checkfortimeplanner(feature.record, feature.data, feature.entry);
}

void collectBusinessNumberForward(const Feature& feature) {
  feature.copy("destinationUri");
  if (const auto lists = feature.data.getChild("whiteLists")) {
    const auto numbers = feature.entry.appendChild(newElement("whiteList"));
    for (const auto& item : lists.children()) numbers.appendChild(item.getChild("number"));
  }
  checkfortimeplanner(feature.record, feature.data, feature.entry);
}

void collectUnconditionalForward(const Feature& feature) {
  collectForward(feature);
  replacecfuTargetforfeature(feature.entry);
}

void collectSelectiveForward(const Feature& feature) {
  feature.copy("originatingUri");
  collectForward(feature);
}

void collectNotReachableForward(const Feature& feature) {
  feature.copy("timeout");
  feature.copy("notifyCall");
  collectForward(feature);
}

void collectCentralDnd(const Feature& feature) {
  feature.copy("mode");
  if (const auto ids = feature.data.getChild("dndDevIds")) {
    const auto devices = feature.entry.appendChild(newElement("dndDevIds"));
    for (const auto& id : ids.children()) devices.appendChild(id.cloneElement("devId"));
  }
}

void collectParallelRinging(const Feature& feature) {
  std::int64_t index = 1;
  for (const auto& target : feature.data.getChild("timeTargets").children()) {
    index = parseSaturating(leadingDigits(target.getChild("index").textView())).value_or(index);
    if (target.hasChild("active") && nonEmpty(target.getChildText("uri"))) {
      feature.entry.replaceText(concat("destinationUri", index), target.getChildText("uri"));
      feature.entry.replaceText(concat("destinationActive", index), target.getChildText("active"));
    }
    index = saturatingAdd(index, 1);
  }
}

void collectNumber(const Feature& feature) {
  feature.copy("number");
  if (const auto number = feature.data.getChildText("number"); nonEmpty(number)) {
    const auto uri = velmor_ostrel::to_canonical(feature.assoc, number);
    replace_uri_and_number(feature.assoc, feature.entry, "normalized", uri);
  }
}

void collectCallBack(const Feature& feature) {
  feature.copy("destinationUri");
  if (const auto destination = feature.data.getChildText("destinationUri"); nonEmpty(destination)) {
    const auto party = newElement("party");
    const auto uri = velmor_ostrel::to_canonical(feature.assoc, destination);
    replace_uri_and_number(feature.assoc, party, "destination", uri);
    feature.entry.appendCopies(party, {"destinationNumber"});
  }
  collectNumber(feature);
}

void collectRichPresence(const Feature& feature) {
  for (const auto& child : feature.data.children()) {
    feature.entry.replaceChild(child);
    if (child.getName().ends_with("Target")) replaceCFxTarget(feature.entry, child.getName());
  }
}

struct Collector {
  std::string_view feature;
  std::string_view data_key;
  void (*collect)(const Feature& feature);
};

constexpr auto kCollectors = std::to_array<Collector>({
    {"CALL_FORWARD_BUSINESS_NUMBER", "callForwardBusinessNumberData", collectBusinessNumberForward},
    {"CALL_FORWARD_BUSY", "callForwardBusyData", collectForward},
    {"CALL_FORWARD_UNCONDITIONAL", "callForwardUnconditionalData", collectUnconditionalForward},
    {"CALL_FORWARD_SELECTIVE", "callForwardSelectiveData", collectSelectiveForward},
    {"CALL_FORWARD_NOT_REACHABLE", "callForwardNotReachableData", collectNotReachableForward},
    {"CALLING_LINE_IDENTIFICATION_RESTRICTION", "clirData", collectAll},
    {"CENTRAL_DND", "centralDndData", collectCentralDnd},
    {"CSTA_THIRD_PARTY_CALL_CONTROL", "cstaData", collectAll},
    {"PARALLEL_RINGING", "parallelRingingData", collectParallelRinging},
    {"CALL_BACK_NUMBER", "callBackData", collectCallBack},
    {"SERVICE_NUMBER", "serviceNumberData", collectNumber},
    {"RICH_PRESENCE", "richPresenceData", collectRichPresence},
});

// CALL_WAITING gives callWaitingData.
std::string dataKeyOf(std::string_view feature) {
  std::string key;
  bool begins_word = false;
  for (const char& c : feature) {
    if (c != '_') key += begins_word ? toUpper({&c, 1}) : toLower({&c, 1});
    begins_word = c == '_';
  }
  return key + "Data";
}

// Absent for a feature that clients are not told of.
Element entryOf(const Association& assoc, std::string_view name, const Element& record) {
  const auto status = record.getChild("status");
  const bool is_recording = name == "VOICE_RECORDING";
  if (is_recording && (status.textView() == "INACTIVE" || status.textView() == "inactive")) return {};

  auto entry = newElement("feature", {newElement("featureName", name), status});
  collectFeatureData(assoc, record, entry);
  if (is_recording) entry.appendChild(record.getChild("callRecordingData", "mode"));
  if (name == "CENTRAL_DND") entry.replaceText("featureName", "CENTRALDND");
  return entry;
}

}  // namespace

void parseFeaturesForUserRest(Association& assoc, const Element& list, const Element& answer) {
  const auto ids = assoc.ensureChild("featureIds");
  bool lists_transfer = false;
  for (const auto& record : list.children()) {
    const auto name = record.getChildText("featName");
    if (!name) continue;
    ids.replaceText(*name, record.getChildText("id"));
    answer.appendChild(entryOf(assoc, *name, record));
    lists_transfer |= name == kCallTransfer;
  }
  if (lists_transfer) return;
  answer.appendChild(newElement("feature", {newElement("featureName", kCallTransfer), newElement("status", "ACTIVE")}));
}

void collectFeatureData(const Association& assoc, const Element& record, const Element& entry) {
  const auto name = record.getChildText("featName");
  if (!name) return;
  if (const auto* row = std::ranges::find(kCollectors, *name, &Collector::feature); row != kCollectors.end()) {
    row->collect({assoc, record, record.getChild(row->data_key), entry});
    return;
  }
  const auto key = dataKeyOf(*name);
  assoc.debug("collectFeatureData: ", key, record.hasChild(key) ? " found" : " absent");
  collectAll({assoc, record, record.getChild(key), entry});
}

void replaceCFxTarget(const Element& element, std::string_view key) {
  if (const auto name = clientTargetName(element.getChild(key).textView())) element.replaceText(key, name);
}

std::string getCfuTarget(std::string_view target) { return std::string(clientTargetName(target).value_or(target)); }

std::string mapCfuTarget(std::string_view target) {
  const auto* row = std::ranges::find(kForwardTargets, target, &ForwardTarget::client);
  return std::string(row != kForwardTargets.end() ? row->server : target);
}

}  // namespace pal::velmor_ostrel
