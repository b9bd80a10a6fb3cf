#include "rest/features/feature_operations.hpp"

#include <algorithm>

#include "main/rest_core/operation.hpp"
#include "main/rest_core/user_features.hpp"
#include "rest/features/feature_edits.hpp"
#include "rest/lists.hpp"

namespace pal::velmor_ostrel {
namespace {

constexpr std::string_view kEntityNotFound = "ENTITY_NOT_FOUND";

struct Feature {
  std::string_view suffix;  // Of its operations' names.
  std::string_view featName;
  std::string_view data_key = {};
  void (*edit)(FeatureEdit& edit) = nullptr;  // What a change does besides setting the status.
};

constexpr auto kFeatures = std::to_array<Feature>({
    {"CFU", "CALL_FORWARD_UNCONDITIONAL", "callForwardUnconditionalData", editUnconditionalForward},
    {"CFB", "CALL_FORWARD_BUSY", "callForwardBusyData", editForward},
    {"CFNR", "CALL_FORWARD_NOT_REACHABLE", "callForwardNotReachableData", editNotReachableForward},
    {"CFS", "CALL_FORWARD_SELECTIVE", "callForwardSelectiveData", editSelectiveForward},
    {"CFBN", "CALL_FORWARD_BUSINESS_NUMBER", "callForwardBusinessNumberData", editForward},
    {"CDND", "CENTRAL_DND", "centralDndData", editCentralDnd},
    {"CLIR", "CALLING_LINE_IDENTIFICATION_RESTRICTION", "clirData", editClir},
    {"CCB", "CALL_COMPLETION_BUSY_SUBSCRIBER"},
    {"CCNR", "CALL_COMPLETION_NOT_REACHABLE"},
    {"CTI", "CSTA_THIRD_PARTY_CALL_CONTROL", "cstaData", editCti},
    {"VoiceMail", "VOICE_MAIL"},
    {"MobileOffice", "MOBILE_OFFICE"},
    {"ParallelRinging", "PARALLEL_RINGING", "parallelRingingData", editParallelRinging},
    {"CallbackNumber", "CALL_BACK_NUMBER"},
    {"ServiceNumber", "SERVICE_NUMBER"},
    {"RichPresence", "RICH_PRESENCE", "richPresenceData", editRichPresence},
});

enum class Purpose : std::uint8_t { Query, Enable, Disable };

struct FeatureLookup {
  const Feature* feature = nullptr;
  Purpose type = Purpose::Query;
  Text id;
};

Path featuresPath(const Association& assoc) { return userPath(assoc).fixed("feat"); }

// True when the record has to be written back.
bool updateFeatureDataRest(const Association& assoc, const FeatureLookup& lookup, const Element& parameters,
                           const Element& record) {
  FeatureEdit edit{.assoc = assoc,
                   .parameters = parameters,
                   .record = record,
                   .data_key = lookup.feature->data_key,
                   .enables = lookup.type == Purpose::Enable};
  const std::string_view status = edit.enables ? "ACTIVE" : "INACTIVE";
  if (record.getChildText("status") != status) edit.write(record, newElement("status", status));
  if (lookup.feature->edit != nullptr) lookup.feature->edit(edit);
  return edit.changed;
}

int getFeatureBynameRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto record = takeRecord(response);
  if (!record) return result(assoc, transaction, failureOf(response));
  const auto& lookup = transaction.fields<FeatureLookup>();
  if (lookup.type == Purpose::Query) {
    const auto answer = newAnswer({record.getChild("status")});
    collectFeatureData(assoc, record, answer);
    return result(assoc, transaction, 0, answer);
  }

  if (!updateFeatureDataRest(assoc, lookup, transaction.parameters, record)) return result(assoc, transaction, 0);
  const auto own_id = record.getChildText("id");
  const auto path = featuresPath(assoc).segment(nonEmpty(own_id) ? own_id : lookup.id);
  return send(assoc, transaction, rest_request(assoc, Method::Put, path, record), answerChange);
}

int getFeatureBynameRest(Association& assoc, Transaction& transaction) {
  const auto ids = assoc.getChild("featureIds");
  if (!ids) return getFeaturesForUserRest(assoc, transaction, {});
  auto& lookup = transaction.fields<FeatureLookup>();
  lookup.id = ids.getChildText(lookup.feature->featName);
  if (!nonEmpty(lookup.id)) return result(assoc, transaction, kEntityNotFound);
  return fetch(assoc, transaction, featuresPath(assoc).segment(lookup.id), getFeatureBynameRestResponse);
}

void storeUserFeatures(Association& assoc, const Element& records) {
  const auto user = assoc.getChild("user");
  if (!user) return;
  const auto features = newElement("features");
  for (const auto& record : records.children()) {
    if (record.hasChild("featName")) features.appendChild(record.cloneElement("feature"));
  }
  const bool has_several = static_cast<bool>(features.getFirstChild().getNextChild());
  if (!has_several) return;
  user.replaceChild(features);
  assoc.makePersistent("user", "features");
}

int failWithoutList(Association& assoc, Transaction& transaction, const Element& response) {
  const auto code = response.getChildText("resultCode");
  if (!code) return result(assoc, transaction, "INVALID_RESPONSE", response);
  // "SUCCESS" would tell a client that its change has been made.
  const auto* lookup = transaction.find<FeatureLookup>();
  const bool change_waits = lookup != nullptr && lookup->type != Purpose::Query;
  return result(assoc, transaction, change_waits && code == kSuccess ? kEntityNotFound : *code);
}

int getFeaturesForUserRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto records = successfulResult(response);
  if (!records) return failWithoutList(assoc, transaction, response);
  const auto answer = newAnswer();
  parseFeaturesForUserRest(assoc, records, answer);
  assoc.makePersistent("featureIds");
  storeUserFeatures(assoc, records);
  if (transaction.find<FeatureLookup>() != nullptr) return getFeatureBynameRest(assoc, transaction);
  return result(assoc, transaction, 0, answer);
}

int startLookup(Association& assoc, Transaction& transaction, const Element& parameters, Purpose type) {
  const std::string_view method = transaction.method;
  const auto suffix = method.substr(leadingRun(method, isLower).size());
  const auto* feature = std::ranges::find(kFeatures, suffix, &Feature::suffix);
  if (feature == kFeatures.end()) return result(assoc, transaction, kEntityNotFound);
  transaction.parameters = parameters;
  transaction.fields<FeatureLookup>() = {.feature = feature, .type = type};
  return getFeatureBynameRest(assoc, transaction);
}

}  // namespace

int queryFeature(Association& assoc, Transaction& transaction, const Element& parameters) {
  return startLookup(assoc, transaction, parameters, Purpose::Query);
}

int enableFeature(Association& assoc, Transaction& transaction, const Element& parameters) {
  return startLookup(assoc, transaction, parameters, Purpose::Enable);
}

int disableFeature(Association& assoc, Transaction& transaction, const Element& parameters) {
  return startLookup(assoc, transaction, parameters, Purpose::Disable);
}

int getFeaturesForUserRest(Association& assoc, Transaction& transaction, const Element&) {
  return fetch(assoc, transaction, featuresPath(assoc), getFeaturesForUserRestResponse);
}

}  // namespace pal::velmor_ostrel
