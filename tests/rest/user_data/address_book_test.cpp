/*
 * Drives address book calls from request to answer: a test issues a call under a short id,
 * inspects the request that went out, feeds in a reply and compares the answer stored under that
 * id. Settings and cookies are placed in shared sections beforehand, since a call reads them when
 * it builds its request or converts the reply. Two tests cover the contacts interface, which has
 * its own paths, filters and field names.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using AddressBookTest = RestTest;

// A PARTIAL reply is passed on as a DataChunk report and leaves the call pending, so a further
// reply can still arrive for the same request.
TEST_F(AddressBookTest, ListsInPieces) {
  call("l", "getAddressBookEntries", R"({"chunkSize":"2"})");
  EXPECT_THAT(lastRequest().whole, Has(R"({"chunkSize":"2"})"));
  respond(
      R"({"resultCode":"PARTIAL","result":[{"bookType":"PRIVATE","userId":42},{"bookType":"CORPORATE","userId":7}]})");
  EXPECT_THAT(lastReport("l", "DataChunk"),
              Is(R"({"entry":[{"bookType":"PRIVATE"},{"bookType":"CORPORATE","userId":"7"}]})"));
  EXPECT_EQ(resultOf("l"), "pending");

  // The closing answer holds just the last piece, not the entries already reported. The numeric
  // time 1700000000000 becomes an ISO text, with the raw value kept beside it as modifiedOnMillis.
  succeed(R"([{"modifiedOn":1700000000000,"id":3}])");
  EXPECT_THAT(answerOf("l"),
              Is(R"({"entry":{"modifiedOn":"2023-11-14T22:13:20.000Z","id":"3","modifiedOnMillis":"1700000000000"}})"));
}

TEST_F(AddressBookTest, PrefixesTheExtensionsOfOtherSites) {
  struct Case {
    TextView use_own_prefix;
    std::string_view members;
    std::string_view extension;
  };
  // Prefix 7 and extension 12 give 712. An entry of site 3 stays at 12 unless useOwnPrefix is
  // "yes"; "10" does not count as yes. An empty extension stays empty instead of turning into a
  // bare 7.
  for (const auto& [use_own_prefix, members, extension] : std::initializer_list<Case>{
           {{}, R"("extension":"12")", "712"},
           {{}, R"("extension":"12","siteId":4)", "712"},
           {{}, R"("extension":"12","siteId":3)", "12"},
           {{}, R"("extension":"")", ""},
           {"yes", R"("extension":"12","siteId":3)", "712"},
           {"10", R"("extension":"12","siteId":3)", "12"},
       }) {
    // The setting outlives a single call, so it is written anew for each row before the call that
    // depends on it.
    section("domain").replaceText("useOwnPrefix", use_own_prefix);
    call("e", "getAddressBookEntries", R"({"id":"1"})");
    succeed(concat(R"({"sitePrefix":"7",)", members, '}'));
    EXPECT_EQ(answerOf("e").getChildText("entry", "extension"), extension) << members;
  }
}

TEST_F(AddressBookTest, AddsKnownAttributesInOrderAndKeepsALeadingZero) {
  // The id is left out of the new record. The zip code stays a text because as a number 01067
  // would become 1067.
  call("a", "addAddressBookEntry",
       R"({"entry":{"note":"door code SECRET","zipCode":"01067","id":"9","firstName":"Bob"}})");
  EXPECT_THAT(lastRequest().body, IsJson(R"({"firstName":"Bob","zipCode":"01067","note":"door code SECRET"})"));
}

TEST_F(AddressBookTest, NamesTheChosenBooks) {
  for (const auto& [preferences, answer] : {
           // 13 is binary 1101, or D in hexadecimal, so the bit of value 2 is clear, as the log
           // line checked at the end says. "all" is handed on without a list of books, and a
           // missing filter gives an empty answer.
           std::pair{R"({"addressBookFilter":13})", R"({"userPreference":"13","addressBook":["PRIVATE","CORPORATE"]})"},
           {R"({"addressBookFilter":"all"})", R"({"userPreference":"all"})"},
           {"{}", "{}"},
       }) {
    call("n", "getAvailableAddressBookNames");
    EXPECT_EQ(lastRequest().line, "GET user/ann%40pbx.example/pref");
    succeed(preferences);
    EXPECT_THAT(answerOf("n"), Is(answer));
  }
  EXPECT_THAT(log(), HasSubstr("AddressBookFilter is D bit 2 false"));
}

TEST_F(AddressBookTest, SearchesTheCloudThroughTheOpenInterface) {
  section("identification").appendChild(elementOf(R"({"JSESSIONID":{"token":"SECRET-web"}})", "restCookies"));
  // MS365_ALONE-like pieces are reduced to known types: "MS365_" adds none and "MS365_ORG3x"
  // counts as MS365_ORG3, while the source is named once. The members of ids become contactIds,
  // and the separate id 3 is not sent.
  call("s", "getAddressBookEntries", R"({"bookType":"MS365_PERSONAL,MS365_,MS365_ORG3x","limit":"25","anyName":"Bo",
      "filterMode":"strict","email":"b@x","ids":{"id":"1","contactId":"2"},"id":"3","anyPhone":"+4930"})");
  EXPECT_EQ(lastRequest().line, "POST contacts/search?filterMode=true&limit=25");
  EXPECT_EQ(lastRequest().headers.at(3), "Cookie: JSESSIONID=SECRET-web");
  EXPECT_THAT(lastRequest().whole, Has(R"({"restServerUrl":"https://pbx.example/openapi/v1"})"));
  EXPECT_THAT(lastRequest().body, IsJson(R"({"contactSources":["MS365"],"contactTypes":["MS365_PERSONAL","MS365_ORG3"],
      "contactIds":["1","2"],"anyPhones":["+4930"],"email":"b@x","anyName":"Bo"})"));

  // Nested lists are followed down to the sixth level, so SIXTH is kept and SEVENTH dropped. The
  // firstname is copied to firstName, but the existing lastName "c" is not overwritten by lastname
  // "b".
  succeed(R"({"contacts":[{"source":"s","type":"T","id":1,"firstname":"a","lastname":"b","lastName":"c"},
      [[[[[{"source":"s","type":"SIXTH"},[{"source":"s","type":"SEVENTH"}]]]]]]]})");
  EXPECT_THAT(answerOf("s"), Is(R"({"entry":[
      {"source":"s","type":"T","id":"1","firstname":"a","lastname":"b","lastName":"c","bookType":"T","contactId":"1",
       "firstName":"a"},{"source":"s","type":"SIXTH","bookType":"SIXTH"}]})"));
}

TEST_F(AddressBookTest, TheOpenInterfaceGetsOneCookieLine) {
  // Both cookies must share one Cookie line, and the auth token is repeated in a header of its
  // own. The matcher fixes the number and order of the headers as well.
  giveAuthCookie();
  section("identification").getChild("restCookies").appendChild(elementOf(R"({"token":"SECRET-web"})", "JSESSIONID"));
  call("s", "getAddressBookEntries", R"({"bookType":"MS365"})");
  EXPECT_EQ(lastRequest().line, "GET contacts");
  using testing::StartsWith;
  EXPECT_THAT(lastRequest().headers,
              ElementsAre(StartsWith("X-Ostrel-Application:"), StartsWith("X-Ostrel-CLI-REQUEST:"),
                          "Cookie: JSESSIONID=SECRET-web; X-Ostrel-AuthToken=SECRET-cookie",
                          StartsWith("Authorization: Retain "), "X-Ostrel-AuthToken: SECRET-cookie"));
}

}  // namespace
}  // namespace pal::test
