/*
 * Holds the number, base64 and date conversions to fixed inputs with known results, including the
 * ones they must refuse.
 */
#include <limits>

#include "host/base64.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

TEST(Text, NumbersAreCheckedOrSaturate) {
  constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(parseNumber("-042"), -42);
  // Refusal covers the whole text: a trailing blank or a fraction is not cut off to rescue the 1
  // in front.
  for (const auto* text : {"", "-", "+1", "1 ", "1.5", "99999999999999999999"}) EXPECT_FALSE(parseNumber(text)) << text;
  EXPECT_EQ(parseSaturating("99999999999999999999"), kLargest);
  EXPECT_FALSE(parseSaturating("9999999999999999999x"));
  EXPECT_EQ(saturatingMultiply(kLargest / 2, 1000), kLargest);
}

TEST(Text, Base64PadsEachLength) {
  EXPECT_EQ(encodeBase64("a"), "YQ==");
  EXPECT_EQ(encodeBase64("a:"), "YTo=");
  EXPECT_EQ(encodeBase64("a:\xff"), "YTr/");
}

TEST(Time, DatesAndInstantsConvertBothWays) {
  EXPECT_EQ(formatIsoDate(1'700'000'000'007), "2023-11-14T22:13:20.007Z");
  // These four spell one second: 23:43:20 less 1:30 and 21:13:20 plus 1:00 are both 22:13:20, and
  // .0004 lies below a millisecond and is dropped.
  for (const auto* date :
       {"2023-11-14T22:13:20Z", "2023-11-14T22:13:20.0004", "2023-11-14T23:43:20+01:30", "2023-11-14T21:13:20-0100"}) {
    EXPECT_EQ(parseIsoDate(date), 1'700'000'000'000) << date;
  }
  for (const auto* date :
       {"", "T", "2023-11-14", "2023-02-30T00:00:00Z", "2023-Foo-14T22:13:20Z", "2023-11-14T22:13Zx"}) {
    EXPECT_FALSE(parseIsoDate(date)) << date;
  }
  EXPECT_FALSE(parseInstant("253402300800000"));
}

}  // namespace
}  // namespace pal::test
