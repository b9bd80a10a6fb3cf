/*
 * Drives the REST request layer from path encoding and header checks to error texts, server
 * switching, version-dependent features, and number and time forms. The fixture tests set up
 * stored sections, start a method with call under an id, feed server events in through deliver,
 * and read the outcome with resultOf under the same id. The error-text test needs no fixture,
 * because scanHttpError works on a single element.
 */
#include "main/rest_core/request.hpp"

#include "main/rest_core/http_error.hpp"
#include "main/rest_core/server_numbers.hpp"
#include "main/rest_core/server_time.hpp"
#include "main/rest_core/server_version.hpp"
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using namespace velmor_ostrel;
using RestCore = RestTest;

TEST_F(RestCore, APathEncodesEveryValue) {
  const Texts ids = {"1", "a,b"};
  const auto path = userPath(association()).fixed("x").segment("a/b \xC3\xA4").query("no", Text()).query("q", "&=~");
  // The empty value of "no" leaves no trace in the query. In a list the separating comma stays raw
  // while a comma inside a value becomes %2C, so {"1", "a,b"} can be told from three values.
  EXPECT_EQ(Path(path).queryList("ids", ids).encoded(association()),
            "user/ann%40pbx.example/x/a%2Fb%20%C3%A4?q=%26%3D~&ids=1,a%2Cb");
}

TEST_F(RestCore, ARequestThatCouldMeanSomethingElseIsNotSent) {
  for (const auto* id : {"..", "."}) {
    call("d", "deleteMeeting", concat(R"({"meetingId":")", id, "\"}"));
    EXPECT_EQ(resultOf("d"), "EINVAL: dot segment in the path") << id;
  }
  // The header value comes from a stored section. Sent as it is, the line break would end the
  // header and start another one, so the whole request is refused.
  section("identification").replaceText("application", "SECRET\r\nX-Admin: 1");
  call("t", "getAuthTokenForUser", R"({"noExtraAuth":true})");
  EXPECT_EQ(resultOf("t"), "EINVAL: line break in X-Ostrel-Application");
  EXPECT_THAT(takeRequests(), IsEmpty());

  // With the request function absent, the same call ends in a result instead of leaving its caller
  // waiting.
  restartAttached({.without = {"velmor_ostrel.newRestRequest"}});
  call("t", "getAuthTokenForUser");
  EXPECT_EQ(resultOf("t"), "ConnectionError");
}

TEST(HttpErrors, BecomeResultTexts) {
  // A status text wins over a resultCode. The five-letter hint is dropped and the six-letter one
  // appended. In raw header text the last status line counts, so 404 replaces 100, and an X-reason
  // goes before its status line, losing its final dot. A 200 names no error and becomes
  // ConnectionError.
  for (const auto& [response, expected] : std::initializer_list<std::array<const char*, 2>>{
           {R"({"status":"503 Busy","result":{"resultCode":"IGNORED"}})", "503 Busy"},
           {R"({"result":{"resultCode":"DENIED","hint":"short"}})", "DENIED"},
           {R"({"result":{"resultCode":"DENIED","hint":"longer"}})", "DENIED - longer"},
           {R"("Reason: POSIX.1; cause=ETIMEDOUT; text=\"Timed out\"")", "ETIMEDOUT: Timed out"},
           {R"("HTTP/1.1 100 Go on\r\n\r\nHTTP/1.1 404 Not Found\r\nReason: Gone")", "404 Not Found"},
           {R"("HTTP/1.1 401 No\r\nX-reason: USER_AUTHENTICATION_ERROR.")", "USER_AUTHENTICATION_ERROR"},
           {R"("HTTP/1.1 200 OK")", "ConnectionError"},
           {"{}", "ConnectionError"},
       }) {
    EXPECT_EQ(scanHttpError(elementOf(response)), expected) << response;
  }
}

TEST_F(RestCore, ASwitchOfServerIsNotedAndAFaultIsTheResult) {
  // The event carries only a host name, which is matched against the stored URL despite its port
  // and path. The unknown host that follows must leave the noted "2" unchanged.
  section("server").replaceText("restServerUrl2", "https://backup.example:8443/rest/v1");
  call("t", "getAuthTokenForUser");
  deliver("velmor_ostrel", "on_alt_server", R"("backup.example")", "t");
  deliver("velmor_ostrel", "on_alt_server", R"("stranger.example")", "t");
  EXPECT_EQ(section("server").getChildText("restServerFirst"), "2");

  deliver("velmor_ostrel", "Fault", "{}", "t");
  EXPECT_EQ(resultOf("t"), "Cannot find dispatch method");
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(RestCore, TheVersionDecidesTheFeatures) {
  // Each call lists into a fresh element, so the last child depends on the given version alone.
  const auto lastFeature = [&](std::string_view version) {
    section("serverInfo").replaceText("buildVersion", version);
    const auto list = newElement("list");
    listRestFeatures(association(), list);
    return childNames(list).back();
  };
  EXPECT_EQ(lastFeature("V7.8"), "addressBook");
  EXPECT_EQ(lastFeature("7"), "addressBook");
  EXPECT_EQ(lastFeature("5.0.2"), "groupPresence");
  EXPECT_EQ(lastFeature("7.4.0-12"), "clientDataStore");
  // This major number exceeds 64 bits and must still rank as a very high version, not wrap round
  // or count as unreadable.
  EXPECT_EQ(lastFeature("99999999999999999999.1"), "meetingClientData");
  EXPECT_TRUE(checkaddressbookFilter(association(), "5.0.2.16"));
  EXPECT_FALSE(checkaddressbookFilter(association(), "5.0.2.15"));
}

TEST_F(RestCore, NumbersAndTimesTakeTheServersForms) {
  EXPECT_EQ(velmor_ostrel::to_canonical(association(), "4930 1234567"), "sip:+49301234567@pbx.example");
  EXPECT_EQ(normalizeOutboundURI(association(), "tel:3456"), "3456@pbx.example");
  // A bare number gains ".*", one that already ends in it does not gain a second, and the domain
  // is widened in both cases.
  EXPECT_EQ(normalizeCFSOriginUri("3456@d"), "3456.*@.*");
  EXPECT_EQ(normalizeCFSOriginUri("34.*@d"), "34.*@.*");
  // JSON allows no leading zeros, so 007 is written as 7, while 1e3 is not plain digits and stays
  // a string.
  EXPECT_THAT(newJsonArray("n", {newJsonInteger("n", "007"), newJsonInteger("n", "1e3")}), IsJson(R"([7,"1e3"])"));

  const auto record = elementOf(R"({"a":"1700000000000","b":"2023-11-14T22:13:20Z","c":"null"})");
  // Millisecond text is rewritten as ISO time and ISO text is kept, but both gain a Millis member.
  // The text "null" and the absent "d" gain nothing.
  for (const auto* name : {"a", "b", "c", "d"}) replaceModifiedMillis(record, name);
  EXPECT_THAT(record, Is(R"({"a":"2023-11-14T22:13:20.000Z","b":"2023-11-14T22:13:20Z","c":"null",
                             "aMillis":"1700000000000","bMillis":"1700000000000"})"));
}

}  // namespace
}  // namespace pal::test
