#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using RestFeatureCodesTest = RestTest;

TEST_F(RestFeatureCodesTest, CodesAreMergedIntoTheStore) {
  given(R"({"featureCodes":{"NIGHT_MODE":"70","PICKUP_CALL":"1"}})");
  call("q", "getFeatureCodes");
  EXPECT_EQ(lastRequest().line, "GET domain/3/featCode");
  succeed(
      R"([{"featureName":"CENTRAL_DND","featureCode":null,"code":"26"},{"featureName":"PICKUP_CALL","code":"9","featureCode":"8"},
      {"featureName":"NO_CODE"},{"code":"5"}])");
  EXPECT_THAT(answerOf("q"), Is(R"({"featureCodes":[{"featureName":"CENTRALDND","featureCode":"26"},
                                                    {"featureName":"PICKUP_CALL","featureCode":"8"}]})"));
  EXPECT_THAT(section("featureCodes"), Is(R"({"NIGHT_MODE":"70","PICKUP_CALL":"8","CENTRALDND":"26"})"));
  EXPECT_THAT(takePersisted(), ElementsAre("featureCodes"));
}

TEST_F(RestFeatureCodesTest, ARefusalStoresNothing) {
  call("q", "getFeatureCodes");
  respond(R"({"resultCode":"DENIED","result":[{"featureName":"PICKUP_CALL","code":"8"}]})");
  EXPECT_EQ(resultOf("q"), "DENIED");
  EXPECT_FALSE(section("featureCodes"));
}

}  // namespace
}  // namespace pal::test
