#include "support/rest_test.hpp"

namespace pal::test {
namespace {

constexpr std::string_view kTokenRequest = "GET user/authToken?cookieEnabled=false";
constexpr std::string_view kBasic = "YW5uQHBieC5leGFtcGxlOlNFQ1JFVA==";

class Credentials : public RestTest {
 protected:
  Texts credentialHeaders() const {
    const auto headers = lastRequest().headers;
    return {headers.begin() + 2, headers.end()};
  }

  Element cookie(std::string_view name) const { return section("identification").getChild("restCookies", name); }
};

TEST_F(Credentials, TheBestAtHandGoWithARequest) {
  call("a", "getAuthTokenForUser");
  EXPECT_THAT(lastRequest().headers, ElementsAre("X-Ostrel-Application: 5e0c7d14-6b2f-4a83-9d51-e7f40b6a2c9d",
                                                 "X-Ostrel-CLI-REQUEST: 00000000-0000-4000-8000-000000000001",
                                                 concat("Authorization: Basic ", kBasic)));

  call("b", "setOAuthToken", R"({"accessToken":"SECRET-bearer","accessTokenExpires":"1700000010"})");
  EXPECT_EQ(resultOf("b"), "0");
  EXPECT_THAT(credentialHeaders(), ElementsAre("Authorization: Bearer SECRET-bearer"));

  giveAuthCookie();
  advance(7501ms);
  call("c", "getAuthTokenForUser", R"({"oldToken":"SECRET&","withCookie":"maybe"})");
  EXPECT_EQ(lastRequest().line, "GET user/authToken?old=SECRET%26");
  EXPECT_THAT(credentialHeaders(),
              ElementsAre(concat("Authorization: Retain ", kBasic), "X-Ostrel-AuthToken: SECRET-cookie",
                          "Cookie: X-Ostrel-AuthToken=SECRET-cookie"));
}

TEST_F(Credentials, WithoutAnyNothingIsSent) {
  section("identification").removeChild("password");
  call("a", "getAuthTokenForUser");
  EXPECT_EQ(resultOf("a"), "403 No Valid Credentials");
  EXPECT_THAT(takeRequests(), IsEmpty());
}

TEST_F(Credentials, ATokenAnswerIsStoredAndItsExpiryNeverMovesEarlier) {
  given(R"({"provisioning":{}})");
  call("a", "getAuthTokenForUser");
  succeed(R"({"token":"SECRET-1","expiresOn":1700003600000,"turn":{"userName":"u","password":"SECRET"}})");
  EXPECT_THAT(answerOf("a"), Has(R"({"expiresOn":"2023-11-14T23:13:20.000Z","expiresOnMillis":"1700003600000"})"));
  EXPECT_THAT(section("provisioning"), Is(R"({"TURN_SERVER_USER":"u","TURN_SERVER_PASSWORD":"SECRET"})"));
  EXPECT_EQ(lastCall("pal.delayRequestsAfter").argument.getText(), "1700003600000");

  for (const auto* expiry : {R"("expiresOn":1700000600000)", R"("expiresOnMillis":"soon")"}) {
    call("a", "getAuthTokenForUser");
    succeed(concat(R"({"token":"SECRET-2",)", expiry, '}'));
    EXPECT_THAT(cookie("X-Ostrel-AuthToken"), Has(R"({"token":"SECRET-2","expiresOnMillis":"1700003600000"})"));
  }

  call("a", "getAuthTokenForUser");
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("a"), "DENIED");
}

TEST_F(Credentials, ARequestThatMeetsAnExpiredCookieIsParkedAndResumed) {
  giveAuthCookie(2499ms);
  call("parked", "queryMeetings");
  EXPECT_THAT(takeRequests(), ElementsAre(kTokenRequest));
  call("other", "queryMeetings");
  const auto query = takeRequests();
  EXPECT_THAT(query, ElementsAre(Not(kTokenRequest)));

  succeed(R"({"token":"SECRET-new"})", "parked");
  EXPECT_EQ(takeRequests(), query);
  EXPECT_THAT(credentialHeaders(), Contains("X-Ostrel-AuthToken: SECRET-new"));
  EXPECT_EQ(resultOf("parked"), "pending");
  succeed("[]", "parked");
  EXPECT_EQ(resultOf("parked"), "0");
}

TEST_F(Credentials, AFailedRenewalEndsTheParkedRequest) {
  giveAuthCookie(0ms);
  call("a", "queryMeetings");
  httpError("401 Unauthorized");
  EXPECT_EQ(resultOf("a"), "401 Unauthorized");

  giveAuthCookie(0ms);
  returns("velmor_ostrel.submit", {0, -1});
  call("b", "queryMeetings");
  succeed(R"({"token":"SECRET-new"})");
  EXPECT_EQ(resultOf("b"), "ConnectionError");
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(Credentials, ReceivedCookiesAreStoredWithTheirExpiry) {
  call("a", "getAuthTokenForUser");
  advance(9999ms);
  deliver("velmor_ostrel", "on_set_cookie", R"({"cookie":[
      "full=SECRET; path=/SIPManagement; Domain=pbx.example; expires=Wed, 21-Oct-26 07:28:00 GMT; Max-Age=5; secure; HttpOnly",
      "past=SECRET; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "aged=SECRET; max-age=3609", "zero=SECRET; Max-Age=0",
      "odd=SECRET; Expires=1 Foo 2030 00:00:00", "huge=SECRET; Max-Age=99999999999999999999999",
      "foreign=SECRET; Path=/rest/v1", "SECRET"]})",
          "a");

  EXPECT_THAT(cookie("full"),
              Is(R"({"token":"SECRET","expiresOn":"2026-10-21T07:28:00Z","expiresOnMillis":"1792567680000",
                                     "domain":"pbx.example","path":"/SIPManagement","secure":"true","httponly":"true"})"));
  EXPECT_EQ(cookie("past").getChildText("expiresOnMillis"), "1700000060000");
  EXPECT_EQ(cookie("aged").getChildText("expiresOnMillis"), "1700003600000");
  EXPECT_THAT(cookie("zero"), Is(R"({"token":"SECRET"})"));
  EXPECT_THAT(cookie("odd"), Is(R"({"token":"SECRET"})"));
  EXPECT_EQ(cookie("huge").getChildText("expiresOn"), "9999-12-31T23:59:59.999Z");
  EXPECT_FALSE(cookie("foreign"));
}

}  // namespace
}  // namespace pal::test
