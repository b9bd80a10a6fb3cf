#include <sstream>

#include "console/brief_output.hpp"
#include "console/json_output.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

template <class Printer = console::JsonOutput>
Texts outputOf(const Texts& lines) {
  std::stringstream stream;
  console::SimulatedWorld world;
  Printer output(stream, world.clock());
  console::Session session(world, output, {});
  for (const auto& line : lines) session.play(line);

  Texts printed;
  for (std::string line; std::getline(stream, line);) printed.push_back(line);
  return printed;
}

TEST(Console, PrintsCallsResultsAndSections) {
  EXPECT_THAT(
      outputOf({
          R"({"association":{"server":{"x":[1,true],"y":{"@id":"d1","#text":"t"}}}})",
          R"({"advance":40})",
          R"({"returns":{"vexlor.put_event":[-3]}})",
          R"({"call":"putVexlorEvent","id":"v","parameters":{"level":2}})",
          R"({"call":"fly","id":"v"})",
          R"({"show":"server"})",
      }),
      ElementsAre(
          R"({"at":40,"id":"v","engine":"vexlor","primitive":"put_event","argument":{"level":"2"},"returned":-3})",
          R"({"at":40,"id":"v","result":-3})", R"({"at":40,"id":"v","ended":true})",
          R"({"at":40,"id":"v","result":"ENOSYS: No such operation"})", R"({"at":40,"id":"v","ended":true})",
          R"({"section":"server","element":{"x":["1","true"],"y":{"@id":"d1","#text":"t"}}})"));
}

TEST(Console, ABadLineIsReportedAndChangesNothing) {
  for (const auto* line : {
           "{not json",
           "[1]",
           R"({"call":"detach"})",
           R"({"call":"detach","id":"live"})",
           R"({"call":"detach","id":"x","parameter":{}})",
           R"({"advance":-1})",
           R"({"association":{"server":{},"user":{"id":null}}})",
           R"({"returns":{"pjsip.fly":[1]}})",
           R"({"active":{"pjsip":"yes"}})",
           R"({"from":"velmor_ostrel","name":"on_response","to":"gone","body":{}})",
           R"({"from":"velmor_ostrel","name":"on_whim","to":"live"})",
       }) {
    const auto printed = outputOf({R"({"call":"detach","id":"live"})", "", line, R"({"show":"server"})"});
    ASSERT_EQ(printed.size(), 4U) << line;
    EXPECT_THAT(printed[2], testing::MatchesRegex(R"(\{"error":".+","line":3\})")) << line;
    EXPECT_EQ(printed[3], R"({"section":"server","element":null})");
  }
}

TEST(Console, TheTimelineHasHeadingsAndNoCredentials) {
  EXPECT_THAT(outputOf<console::BriefOutput>(
                  {"# Hello", R"({"call":"fly","id":"a","parameters":{"password":"SECRET","userInput":"201"}})"}),
              ElementsAre("# Hello", "    0.000  a     client >  fly                        userInput=201",
                          "    0.000  a     client <  result ENOSYS: No such operation"));
}

}  // namespace
}  // namespace pal::test
