#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using RestDevicesTest = RestTest;

TEST_F(RestDevicesTest, NumbersAreCountedByKind) {
  call("q", "queryUserPhoneNumbers");
  EXPECT_EQ(lastRequest().line, "GET user/42/phoneNum");
  succeed(R"([{"type":"FIXED_NETWORK","e164":"49301"},{"type":"FIXED_NETWORK","serviceType":"fax","e164":"49302"},
      {"type":"internal","internal":"201"},{"type":"FIXED_NETWORK","e164":"4"},{"type":"MOBILE","e164":"49171"},
      {"type":"fixed_network","e164":"+49303"}])");
  EXPECT_THAT(answerOf("q"),
              Is(R"({"fixed_network1":"+49301","fax1":"+49302","internal1":"201","fixed_network2":"+49303"})"));
}

TEST_F(RestDevicesTest, AnnouncementsAreTheDomainsVisibleOnes) {
  call("q", "getAnnouncements");
  EXPECT_EQ(lastRequest().line, "GET domain/3/ann");
  succeed(R"([{"domainId":3,"type":"DOMAIN","visibleByUser":true,"deletableByEntAdmin":false,"id":1,"description":"Hi"},
      {"id":2,"type":"DOMAIN","visibleByUser":false},{"id":3,"type":"DOMAIN"},{"id":4,"type":"USER","visibleByUser":true},
      {"id":5,"type":"DOMAIN","visibleByUser":"FALSE"}])");
  EXPECT_EQ(resultOf("q"), "SUCCESS");
  EXPECT_THAT(answerOf("q"), Is(R"({"announcements":[
      {"id":"1","description":"Hi","visibleByUser":"true","announcementType":"DOMAIN",
       "deletableByCustomerAdmin":"false","parentId":"3"},
      {"id":"5","visibleByUser":"FALSE","announcementType":"DOMAIN"}]})"));

  call("q", "getAnnouncements");
  respond("{}");
  EXPECT_EQ(resultOf("q"), "EmptyResponse");
}

TEST_F(RestDevicesTest, ListsDevicesAndRegistrationsThatHaveAnId) {
  call("q", "queryDevicesForUser", R"({"deep":"1","forCsta":"true","plainPwd":"true"})");
  EXPECT_EQ(lastRequest().line, "GET user/ann%40pbx.example/dev?forCsta=true&deep=true&rel70Compatible=true");
  succeed(R"([{"devId":"old","id":7},{"name":"none"}])");
  EXPECT_THAT(answerOf("q"), Is(R"({"devices":{"device":{"devId":"7","id":"7"}}})"));

  call("q", "queryDevicesForUser", R"({"rel70Compatible":"false"})");
  EXPECT_EQ(lastRequest().line, "GET user/ann%40pbx.example/dev");
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("q"), "0");
  EXPECT_THAT(answerOf("q"), Is(R"({"devices":""})"));

  given(R"({"serverInfo":{"buildVersion":"6.9"}})");
  call("old", "queryDevicesForUser");
  EXPECT_EQ(lastRequest().line, "GET user/ann%40pbx.example/dev");

  call("r", "queryRegistrationsForUser");
  EXPECT_EQ(lastRequest().line, "GET user/ann%40pbx.example/reg");
  succeed(R"([{"id":1,"ua":"desk"}])");
  EXPECT_THAT(answerOf("r"), Is(R"({"registrations":{"contact":{"id":"1","ua":"desk"}}})"));
}

TEST_F(RestDevicesTest, PushTokensAreStoredAndListed) {
  call("s", "storePushTokenForDevice", R"({"deviceId":"7","app":"phone","os":"any","token":"SECRET-push","bundle":"a.b",
                                          "replace":"yes","scope":{"voip":"","chat":""}})");
  EXPECT_EQ(lastRequest().line, "POST dev/7/pushToken?replace=yes");
  EXPECT_THAT(lastRequest().body,
              IsJson(R"({"app":"PHONE","os":"ANY","token":"SECRET-push","bundle":"a.b","scope":["VOIP","CHAT"]})"));
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("s"), "DENIED");

  call("q", "getPushTokensForDevice", R"({"deviceId":"8","devId":"7"})");
  EXPECT_EQ(lastRequest().line, "GET dev/7/pushToken");
  succeed(R"([{"id":3,"scope":["VOIP","CHAT"]}])");
  EXPECT_THAT(answerOf("q"),
              Is(R"({"pushTokens":{"pushToken":{"id":"3","scope":{"VOIP":"","CHAT":""},"tokenId":"3"}}})"));
}

TEST_F(RestDevicesTest, APushTokenMustBeNamed) {
  call("a", "deletePushToken", R"({"tokenId":"3","token":"SECRET","devId":"7"})");
  call("b", "deletePushToken", R"({"tokenId":"","token":"SECRET+","devId":"7","app":"phone"})");
  for (const auto& [method, parameters] : std::to_array<std::array<std::string_view, 2>>({
           {"deletePushToken", R"({"tokenId":""})"},
           {"deletePushToken", R"({"token":"SECRET"})"},
           {"deletePushToken", R"({"token":"SECRET","devId":""})"},
           {"getPushTokensForDevice", R"({"devId":""})"},
           {"storePushTokenForDevice", R"({"devId":"7","app":"phone","os":"any","token":"SECRET"})"},
       })) {
    call("c", method, parameters);
    EXPECT_EQ(resultOf("c"), "MANDATORY_PARAMETER_MISSING") << parameters;
  }
  EXPECT_THAT(takeRequests(), ElementsAre("DELETE pushToken/3", "DELETE dev/7/pushToken?token=SECRET%2B&app=phone"));
}

TEST_F(RestDevicesTest, NothingIsSentForAnUnknownUser) {
  given(R"({"user":{"domainId":""},"identification":{"password":"SECRET"}})");
  for (const auto* method : {"queryUserPhoneNumbers", "getAnnouncements", "queryDevicesForUser",
                             "queryRegistrationsForUser", "getFeatureCodes", "enableCFU"}) {
    call("q", method);
    EXPECT_EQ(resultOf("q"), "MANDATORY_FIELD_EMPTY") << method;
  }
  EXPECT_THAT(takeRequests(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
