#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using Refusals = RestTest;

// Whichever door refuses, the result names what it refused, not what the host would say of the code.
TEST_F(Refusals, EachDoorSaysWhatItRefused) {
  for (const auto& [method, parameters, refused] : std::initializer_list<std::array<const char*, 3>>{
           {"makeCall", R"({"stack":"VOIP","destinationUri":"201","outgoingIdentity":"1\r\nX: y"})",
            "line break in dst_uri"},
           {"clearCall", R"({"stack":"VOIP","callID":"A","sipStatus":"486 No\nX: y"})", "line break in reason"},
           {"deleteMeeting", R"({"meetingId":".."})", "dot segment in the path"},
           {"deleteMeeting", R"({"meetingId":""})", "empty path segment"},
           {"queryConferenceSession", R"({"meetingToken":"SECRET\u007f"})", "control character in X-CollabAuth"},
           {"queryConferenceSession", R"({"meetingToken":"SECRET\r\n"})", "line break in X-CollabAuth"},
       }) {
    call("x", method, parameters);
    EXPECT_EQ(resultOf("x"), concat("EINVAL: ", refused)) << method;
    EXPECT_THAT(takeRequests(), IsEmpty()) << method;
  }

  // The engine's own failures keep the engine's texts, also after a refusal of the same transaction's.
  returns("pjsip.make_call", {-22});
  call("x", "makeCall", R"({"stack":"VOIP","destinationUri":"201"})");
  EXPECT_EQ(resultOf("x"), "E22: Failure 22");
  returns("velmor_ostrel.submit", {-1});
  call("x", "deleteMeeting", R"({"meetingId":"7"})");
  EXPECT_EQ(resultOf("x"), "ConnectionError");
}

}  // namespace
}  // namespace pal::test
