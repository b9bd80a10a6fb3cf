#include "main/rest_core/user_features.hpp"
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using FeatureParsing = RestTest;

TEST_F(FeatureParsing, ListsEntriesAndKeepsIds) {
  const auto answer = newAnswer();
  velmor_ostrel::parseFeaturesForUserRest(association(), elementOf(R"({"r":[{"id":"9"},
      {"featName":"CENTRAL_DND","id":"1","status":"ACTIVE"},{"featName":"VOICE_RECORDING","id":"2","status":"inactive"},
      {"featName":"VOICE_RECORDING","callRecordingData":{"mode":"ALL"}},{"featName":"CALL_TRANSFER","status":"INACTIVE"}]})"),
                                          answer);
  EXPECT_THAT(answer, Is(R"({"feature":[{"featureName":"CENTRALDND","status":"ACTIVE"},
      {"featureName":"VOICE_RECORDING","mode":"ALL"},{"featureName":"CALL_TRANSFER","status":"INACTIVE"}]})"));
  EXPECT_THAT(section("featureIds"), Is(R"({"CENTRAL_DND":"1","VOICE_RECORDING":"2"})"));
}

TEST_F(FeatureParsing, FlattensEachKindOfData) {
  const std::vector<std::array<std::string_view, 3>> rows = {
      {"CALL_FORWARD_UNCONDITIONAL",
       R"("timeTableActive":"true","callForwardUnconditionalData":{"destinationUri":"im_vm@d","timeTargets":{"t":{"active":"true"}}})",
       R"({"destinationUri":"announcement_voicemail","timeTableActive":"true","timeTableEntry":"true"})"},
      {"CALL_FORWARD_UNCONDITIONAL",
       R"("callForwardUnconditionalData":{"destinationUri":"vm","timeTargets":{"t":{"active":"true"}}})",
       R"({"destinationUri":"vm","timeTableActive":"false","timeTableEntry":"false"})"},
      {"CALL_FORWARD_BUSINESS_NUMBER",
       R"("callForwardBusinessNumberData":{"whiteLists":{"w":[{"number":"1"},{"number":"2"}]},"destinationUri":"vm@d"})",
       R"({"destinationUri":"vm@d","whiteList":{"number":["1","2"]},"timeTableActive":"false","timeTableEntry":"false"})"},
      {"CENTRAL_DND", R"("centralDndData":{"dndDevIds":{"e":["4","5"]},"mode":"M"})",
       R"({"mode":"M","dndDevIds":{"devId":["4","5"]}})"},
      {"PARALLEL_RINGING",
       R"("parallelRingingData":{"timeTargets":{"t":[{"index":"3x","uri":"a","active":"true"},
           {"uri":"","active":"true"},{"uri":"b","active":"false"}]}})",
       R"({"destinationUri3":"a","destinationActive3":"true","destinationUri5":"b","destinationActive5":"false"})"},
      {"CALL_BACK_NUMBER", R"("callBackData":{"number":"4940555123","destinationUri":"201@d"})",
       R"({"destinationUri":"201@d","destinationNumber":"201","number":"4940555123",
           "normalizedUri":"sip:+4940555123@pbx.example","normalizedNumber":"+4940555123","normalizedNational":"040555123"})"},
      {"RICH_PRESENCE", R"("richPresenceData":{"awayTarget":"vm","note":"vm"})",
       R"({"awayTarget":"voicemail","note":"vm"})"},
      {"CALL_WAITING", R"("callWaitingData":{"tone":"on"})", R"({"tone":"on"})"},
  };
  for (const auto& [name, members, expected] : rows) {
    const auto entry = newElement("feature");
    const auto record = elementOf(concat(R"({"featName":")", name, "\",", members, '}'));
    velmor_ostrel::collectFeatureData(association(), record, entry);
    EXPECT_THAT(entry, Is(expected));
  }
}

}  // namespace
}  // namespace pal::test
