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
  EXPECT_EQ(cookie("X-Ostrel-AuthToken").getChildText("token"), "SECRET-cookie");

  returns("velmor_ostrel.submit", {-1});
  call("c", "queryMeetings");
  EXPECT_EQ(resultOf("c"), "ConnectionError");
  EXPECT_EQ(cookie("X-Ostrel-AuthToken").getChildText("token"), "SECRET-cookie");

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

// Such a value would make every later request break its head, and stay in the store for good.
TEST_F(Credentials, ACookieThatNoRequestCanCarryIsNotKept) {
  giveAuthCookie();
  for (const auto* cookie :
       {R"("lane=3\rx; Path=/")", R"("lane=3\nx")", R"("lane=\u0000")", R"("lane=3\u0001")", R"("lane=3\u007f")",
        R"("X-Ostrel-AuthToken=; Path=/")", R"("X-Ostrel-AuthToken=SECRET\r\n")"}) {
    call("t1", "getAddressBookEntries");
    deliver("velmor_ostrel", "on_set_cookie", concat(R"({"cookie":)", cookie, '}'), "t1");
    succeed("[]", "t1");
    call("t2", "getAddressBookEntries");
    EXPECT_EQ(credentialHeaders().back(), "Cookie: X-Ostrel-AuthToken=SECRET-cookie") << cookie;
    succeed("[]", "t2");
    EXPECT_THAT(section("identification").getChild("restCookies"),
                Is(R"({"X-Ostrel-AuthToken":{"token":"SECRET-cookie","expiresOnMillis":"1700086400000"}})"))
        << cookie;
  }
  EXPECT_THAT(log(), HasSubstr("lane cannot go into a request and is not stored"));
}

// Whatever road it came by, an answer without a usable token is a renewal that failed, and the token stays.
TEST_F(Credentials, OnlyAUsableTokenReplacesTheStoredOne) {
  for (const auto* answer : {R"({"resultCode":"SUCCESS","result":{"token":"SECRET-new\r"}})",
                             R"({"resultCode":"SUCCESS","result":{"token":"","expiresOn":1800000000000}})",
                             R"({"accepted":"true"})", R"({"resultCode":"DENIED"})"}) {
    SCOPED_TRACE(answer);
    restartAttached();
    giveAuthCookie(0ms);
    call("parked", "queryMeetings");
    respond(answer, "parked");
    EXPECT_THAT(resultOf("parked"), testing::AnyOf("EmptyResponse", "DENIED"));
    EXPECT_THAT(takeRequests(), ElementsAre(kTokenRequest));
    EXPECT_THAT(cookie("X-Ostrel-AuthToken"), Is(R"({"token":"SECRET-cookie","expiresOnMillis":"1700000000000"})"));

    giveAuthCookie(1000s);
    call("refresh", "getAuthTokenForUser");
    respond(answer, "refresh");
    EXPECT_THAT(resultOf("refresh"), testing::AnyOf("EmptyResponse", "DENIED"));
    EXPECT_EQ(cookie("X-Ostrel-AuthToken").getChildText("token"), "SECRET-cookie");
  }
  EXPECT_THAT(log(), HasSubstr("holds no usable token"));
}

// A server that sets new names with each reply would otherwise grow the head of every request without end.
TEST_F(Credentials, TheStoreKeepsWhatAClientMustAndNoMore) {
  const auto setCookies = [this](std::string_view name, int from, int to, std::string_view domain = {}) {
    std::string list;
    for (int number = from; number < to; ++number) {
      list += concat(list.empty() ? "" : ",", '"', name, number, "=v", domain.empty() ? "" : "; Domain=", domain, '"');
    }
    deliver("velmor_ostrel", "on_set_cookie", concat(R"({"cookie":[)", list, "]}"), "t");
  };
  const auto names = [this] {
    Texts kept;
    for (const auto& entry : section("identification").getChild("restCookies").children()) {
      kept.emplace_back(entry.getName());
    }
    return kept;
  };
  giveAuthCookie();
  call("t", "getAddressBookEntries");

  setCookies("c", 0, 49);
  setCookies("c", 0, 1);  // Now the most recently set.
  setCookies("c", 49, 51);
  auto kept = names();
  EXPECT_EQ(kept.size(), 50U);
  EXPECT_THAT(kept, testing::IsSupersetOf({"X-Ostrel-AuthToken", "c0", "c50"}));
  EXPECT_THAT(kept, Not(Contains("c1")));
  EXPECT_THAT(takePersisted(), testing::Each("identification/restCookies"));

  for (int domain = 0; domain < 60; ++domain)
    setCookies("x", domain * 50, domain * 50 + 50, concat("d", domain, ".example"));
  kept = names();
  EXPECT_EQ(kept.size(), 3000U);
  EXPECT_EQ(kept.front(), "X-Ostrel-AuthToken");
  EXPECT_EQ(kept.at(1), "x1");
  EXPECT_EQ(kept.back(), "x2999");

  const std::string long_value(4096 - 3, 'v');
  deliver("velmor_ostrel", "on_set_cookie",
          concat(R"({"cookie":["big=)", long_value, R"(","bigger=)", long_value, "\"]}"), "t");
  EXPECT_TRUE(cookie("big"));
  EXPECT_FALSE(cookie("bigger"));
}

}  // namespace
}  // namespace pal::test
