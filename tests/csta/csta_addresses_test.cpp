/*
 * Feeds addresses as a client or the server may write them through the URI helpers and compares
 * the exact text that returns. The provisioning and domain settings given before a call steer the
 * result, so their order matters.
 */
#include "csta/addresses.hpp"
#include "csta_test.hpp"

namespace pal::test {
namespace {

using CstaAddresses = CstaTest;
using Cases = std::initializer_list<std::array<const char*, 2>>;

TEST_F(CstaAddresses, DevicesLoseTheirSeparatorsAndParameters) {
  given(R"({"provisioning":{"MainNumber":"49301234","domainName":"other"}})");
  for (const auto& [device, expected] : Cases{{"tel:(030) 12-3.4", "sip:0301234@pbx"},
                                              {"sips:-201@a;x=1", "sips:201@a"},
                                              {"ann.b-c", "sip:ann.b-c@pbx"},
                                              {"4930/1234@a", "sip:+49301234@a"}}) {
    // The separators go only from numbers, as ann.b-c keeps its own. 4930/1234 becomes 49301234,
    // which is the main number, and so gains a plus.
    EXPECT_EQ(sipcsta::normalizeDeviceURI(association(), device), expected);
  }
  restart();
  // With no domain left after the restart, the host falls back to anonymous.invalid.
  EXPECT_EQ(sipcsta::normalizeDeviceURI(association(), "201"), "sip:201@anonymous.invalid");
}

TEST_F(CstaAddresses, ReportedNumbersBecomeCanonical) {
  given(R"({"provisioning":{"MainNumber":"49301234"}})");
  // The host counts: 49301234 alone is the main number, but at host a it is taken as local and
  // gets 4930 in front.
  for (const auto& [reported, expected] : Cases{{"12 345;x=1", "sip:12345@pbx"},
                                                {"012345", "sip:+4912345@pbx"},
                                                {"0044123", "sip:+44123@pbx"},
                                                {"123456", "sip:+4930123456@pbx"},
                                                {"49301234", "sip:+49301234@pbx"},
                                                {"49301234@a", "sip:+493049301234@a"},
                                                {"*123456", "sip:*123456@pbx"}}) {
    EXPECT_EQ(sipcsta::to_canonical(association(), reported), expected);
  }
  given(R"({"domain":{"disableNormalization":"true"}})");
  // Disabled normalization returns even the parameter untouched.
  EXPECT_EQ(sipcsta::to_canonical(association(), "012345;x"), "012345;x");
  EXPECT_EQ(sipcsta::from_canonical(association(), "sip:-2 01@a;x"), "sip:201@a;x");
  EXPECT_EQ(insertOstrelOutgoingIdentity("sip:*7@a", "12"), "sip:*7@a");
}

}  // namespace
}  // namespace pal::test
