// An event channel whose request meets an expired authentication cookie.
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using ChannelRenewal = RestTest;

TEST_F(ChannelRenewal, AMonitorThatJoinsMeanwhileKeepsItsFilter) {
  giveAuthCookie(0ms);
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  call("meetings", "monitorMeetings");
  succeed(R"({"token":"SECRET-new"})", "calls");
  EXPECT_THAT(lastRequest().headers, Contains("X-Ostrel-AuthToken: SECRET-new"));
  EXPECT_THAT(childNames(lastRequest().body.getChild("filters")), ElementsAre("ctifilter", "meetingfilter"));
}

TEST_F(ChannelRenewal, AfterAnUnsentRenewalTheChannelsAnswerIsNoToken) {
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  giveAuthCookie(0ms);
  returns("velmor_ostrel.submit", {-1});
  call("meetings", "monitorMeetings");
  respond(R"({"accepted":true})", "calls");
  EXPECT_EQ(resultOf("calls"), "pending");
  EXPECT_THAT(callsOf("pal.delayRequestsAfter"), IsEmpty());
}

}  // namespace
}  // namespace pal::test
