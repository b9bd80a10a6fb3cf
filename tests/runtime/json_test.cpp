/*
 * Checks that JSON text parses into a tree of elements which is written back as the same text, and
 * that refused text gives an error and no element. Names of list items, forged numbers, kinds set
 * by an attribute and the limits of depth and count are tried one by one. The cases share no
 * state.
 */
#include "pal/runtime/json.hpp"

#include "support/layer_test.hpp"

namespace pal::test {
namespace {

TEST(Json, ARecordGoesBackAsItCame) {
  const std::string text = R"({"s":"7","n":-1.50e3,"b":false,"z":null,"o":{},"a":[[],[1],{"k":"\"\n"}]})";
  const auto record = parseJson(text, "record").element;
  EXPECT_EQ(record.getChild("a").getFirstChild().getName(), "a_element");
  EXPECT_EQ(writeJson(record.cloneElement()), text);
}

TEST(Json, NoTextIsWrittenRaw) {
  // None of these three is a number in JSON: the first would add a member "admin" if it were
  // written raw, so they go out as strings. The byte 0xFF cannot occur in UTF-8 and becomes
  // U+FFFD.
  const auto body = newJsonObject("data", {newJsonNumber("a", "1,\"admin\":1"), newJsonNumber("b", "007"),
                                           newJsonNumber("c", ""), newElement("d", "\xff")});
  EXPECT_EQ(writeJson(body), "{\"a\":\"1,\\\"admin\\\":1\",\"b\":\"007\",\"c\":\"\",\"d\":\"\xEF\xBF\xBD\"}");
}

TEST(Json, AnAttributeCanGiveTheKind) {
  const auto body = elementOf(R"({"n":{"@json":"n","#text":"7"},"o":{"@json":"o"},"s":{"@json":"s","#text":"7"}})");
  EXPECT_EQ(writeJson(body), R"({"n":7,"o":{},"s":"7"})");
}

TEST(Json, RefusesInvalidAndTooDeepText) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parseJson(nested(100), "x").element);
  for (const auto& text : {nested(101), std::string(R"({"SECRET":)"), std::string("{} {}"), std::string()}) {
    const auto [element, error, oversized] = parseJson(text, "x");
    EXPECT_FALSE(element);
    EXPECT_THAT(error, testing::AllOf(HasSubstr("JSON"), Not(HasSubstr("SECRET"))));
  }
}

TEST(Json, RefusesADocumentOfTooManyValues) {
  std::string items;
  for (std::size_t item = 0; item < kMostJsonValues; ++item) items += "0,";
  // The last comma becomes the closing bracket, which leaves kMostJsonValues zeros; the list
  // around them is one value more.
  items.back() = ']';
  const auto [element, error, oversized] = parseJson("[" + items, "x");
  EXPECT_FALSE(element);
  EXPECT_TRUE(oversized);
  EXPECT_THAT(error, HasSubstr("values"));
  EXPECT_FALSE(parseJson("[", "x").oversized);
}

TEST(Json, TheItemsOfAListShareTheirName) {
  const std::string name(1000, 'k');
  const auto list = parseJson(concat(R"({")", name, R"(":[0,{"a":1},2]})"), "x").element.getChild(name);
  const auto second = list.getFirstChild().getNextChild();
  const auto third = second.getNextChild();
  EXPECT_EQ(second.getName(), name + "_element");
  // Equal addresses, not just equal texts, show that the items share one stored name; a copy
  // shares its own.
  EXPECT_EQ(second.getName().data(), third.getName().data());
  const auto copy = list.cloneElement();
  const auto copied_second = copy.getFirstChild().getNextChild();
  EXPECT_EQ(copied_second.getName().data(), copied_second.getNextChild().getName().data());
  EXPECT_NE(copied_second.getName().data(), third.getName().data());
}

}  // namespace
}  // namespace pal::test
