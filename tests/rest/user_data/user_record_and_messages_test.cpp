/*
 * Follows user records, pictures, call logs and messages from the server's reply to the answer a
 * caller sees. Replies are reshaped on the way: times and numbers are normalized, unwanted entries
 * dropped and file types derived from addresses. Downloads go either into the answer or into a
 * file, and a reply lacking the content has to fail in both cases. Some tests also check state
 * kept between calls, such as the user section and the auth token.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using UserRecordTest = RestTest;
using UnifiedMessagesTest = RestTest;

TEST_F(UserRecordTest, KeepsAMobileNumberOnlyOnceTheServerHasIt) {
  // The parameter mobileNumber is called mobilePhone in the request and in the user section. The
  // own id, domain and SIP address are sent along with it.
  call("c", "changeUserProperties", R"({"mobileNumber":"+49170"})");
  EXPECT_EQ(lastRequest().line, "PUT user/42");
  EXPECT_THAT(lastRequest().body,
              IsJson(R"({"id":"42","domainId":"3","sipUri":"201@pbx.example","mobilePhone":"+49170"})"));
  respond(R"({"resultCode":"DENIED"})");
  EXPECT_EQ(resultOf("c"), "DENIED");
  // The section is updated from a successful reply only, so a refused number leaves no trace.
  EXPECT_FALSE(section("user").hasChild("mobilePhone"));

  call("c", "changeUserProperties", R"({"mobileNumber":"+49171"})");
  succeed();
  EXPECT_THAT(section("user"), Has(R"({"mobilePhone":"+49171"})"));
}

TEST_F(UserRecordTest, ReadsAPictureIntoTheAnswerOrAFile) {
  call("p", "readUserPicture", R"({"userId":"7"})");
  succeed(R"({"pictureData":"QUJD"})");
  EXPECT_THAT(answerOf("p"), Is(R"({"Picture":"QUJD"})"));

  // outputFile wins over pictureFile. The request itself carries the file name and the tag of the
  // member to store, so the answer names the file and not the data.
  call("p", "readUserPicture", R"({"userId":"7","pictureFile":"b.png","outputFile":"a.png"})");
  EXPECT_THAT(lastRequest().whole, Has(R"({"dataFile":"a.png","dataTag":"pictureData"})"));
  succeed(R"({"pictureData":"--"})");
  EXPECT_THAT(answerOf("p"), Is(R"({"pictureFile":"a.png"})"));

  call("p", "readUserPicture", R"({"userId":"7"})");
  succeed();
  EXPECT_EQ(resultOf("p"), "ENTITY_NOT_FOUND");
}

TEST_F(UserRecordTest, ListsTheCallLogAndThenRenewsADueToken) {
  // The token is close enough to its end to be renewed, but the list comes first: the first reply
  // below belongs to the call log and the second to the token request it sets off.
  giveAuthCookie(10min);
  call("l", "getCallLogByUserId");
  // Only the numeric time is converted and given a callStartMillis; a time that is already text,
  // or empty, passes through unchanged.
  succeed(R"([{"callStart":1700000000000,"id":1},{"callStart":"2023-11-14T22:13:20Z"},{"callStart":""}])");
  EXPECT_THAT(lastRequest().line, HasSubstr("GET user/authToken"));
  succeed(R"({"token":"SECRET-new"})");

  EXPECT_THAT(answerOf("l"), Is(R"({"callLogList":[
      {"callStart":"2023-11-14T22:13:20.000Z","id":"1","callStartMillis":"1700000000000"},
      {"callStart":"2023-11-14T22:13:20Z"},{"callStart":""}]})"));
  EXPECT_EQ(section("identification").getChildText("restCookies", "X-Ostrel-AuthToken", "token"), "SECRET-new");
}

TEST_F(UserRecordTest, MarksCallsWithNumericIdsBeforeReleaseSeven) {
  // By default the ids go out as the texts they came as. With server version 6.9.0, " 012 " is
  // trimmed and sent as the number 12, while "a1" cannot be a number and stays. The member "other"
  // is ignored.
  constexpr auto kIds = R"({"callLogIds":{"id":[" 012 ","a1"],"other":"3"}})";
  call("m1", "markAsReadCallLog", kIds);
  EXPECT_THAT(lastRequest().body, IsJson(R"([" 012 ","a1"])"));
  given(R"({"serverInfo":{"buildVersion":"6.9.0"}})");
  call("m2", "markAsReadCallLog", kIds);
  EXPECT_THAT(lastRequest().body, IsJson(R"([12,"a1"])"));
}

TEST_F(UnifiedMessagesTest, ListsTheWantedTypesWithoutAUserAgent) {
  restartAttached({.without = {"pjsip"}});
  call("l", "getUmsMessages", R"({"messageType":"VOICE_MAIL,FAX"})");
  // The recorded call and the message without a type are not wanted and are dropped. The leading 0
  // of the peer becomes +49. The file type is what follows the first dot in the last part of the
  // path, so a.b.tif gives "b.tif" and a path ending in 4 gives none, despite the dot in the host
  // name.
  succeed(R"([{"type":"FAX","flag":"NEW","peerUri":"0401234567","createdOn":1700000000000,"id":1,"lastModified":5,
               "contentUrl":"https://pbx.example/a.b.tif"},
              {"type":"RECORDED_CALL","id":2},{"id":3},{"type":"VOICE_MAIL","contentUrl":"https://pbx.example/4"}])");
  EXPECT_EQ(resultOf("l"), "SUCCESS");
  EXPECT_THAT(answerOf("l"), Is(R"({"messageType":"VOICE_MAIL,FAX","umsMessages":[
      {"id":"1","createdOn":"2023-11-14T22:13:20.000Z","peerUri":"sip:+49401234567@pbx.example","fileType":"b.tif",
       "createdOnMillis":"1700000000000","messageFlag":"NEW","messageType":"FAX"},{"messageType":"VOICE_MAIL"}]})"));

  call("l", "getUmsMessages");
  // Success without any list is reported as a result of its own, not as an empty answer.
  respond(R"({"resultCode":"SUCCESS"})");
  EXPECT_EQ(resultOf("l"), "NO_UMS_MESSAGES_PRESENT");
}

TEST_F(UnifiedMessagesTest, ReadsAMessageIntoTheAnswerOrAFile) {
  call("r", "readUmsMessage", R"({"id":"1"})");
  EXPECT_EQ(lastRequest().line, "GET ums/1?data=true");
  succeed(R"({"type":"FAX","id":1,"data":"QUJD","contentUrl":"17.tif"})");
  EXPECT_THAT(answerOf("r"), Is(R"({"fileType":"tif","data":"QUJD","id":"1","type":"FAX"})"));

  call("r", "readUmsMessage", R"({"id":"1","dataFile":"a.tif"})");
  EXPECT_THAT(lastRequest().whole, Has(R"({"dataFile":"a.tif","dataTag":"data"})"));
  // Empty data is still content, so the download succeeds and the answer names the file.
  succeed(R"({"id":1,"data":""})");
  EXPECT_THAT(answerOf("r"), Is(R"({"dataFile":"a.tif","id":"1"})"));
}

// An answer without the content has had nothing stored, so that a named file holds what it held before, if anything.
TEST_F(UnifiedMessagesTest, ADownloadWithoutItsContentFails) {
  struct Download {
    std::string_view operation;
    std::string_view parameters;
    std::string_view tag;
  };
  for (const auto& [operation, parameters, tag] : {
           Download{"readUmsMessage", R"("id":"1")", "data"},
           Download{"readUserPicture", R"("userId":"7")", "pictureData"},
       }) {
    // Both the file and the content are JSON fragments with their own leading comma, so an empty
    // string leaves the member out. Content is tried as missing and as null.
    for (const auto* file : {"", R"(,"outputFile":"a.bin")"}) {
      for (const auto& content : {std::string(), concat(R"(,")", tag, R"(":null)")}) {
        const auto label = concat(operation, file, content);
        call("d", operation, concat('{', parameters, file, '}'));
        succeed(concat(R"({"id":1,"type":"FAX")", content, '}'));
        EXPECT_EQ(resultOf("d"), "ENTITY_NOT_FOUND") << label;
        EXPECT_FALSE(answerOf("d")) << label;
      }
      // In contrast to null, an empty string counts as content, with or without a file.
      call("d", operation, concat('{', parameters, file, '}'));
      succeed(concat(R"({"id":1,")", tag, R"(":""})"));
      EXPECT_EQ(resultOf("d"), "0") << operation << file;
    }
  }
}

TEST_F(UnifiedMessagesTest, SendsAFaxWithTheTypeOfItsFormat) {
  // The format is lowercased and loses a leading "x-". A value with a slash is used as the whole
  // type, and TIF gives image/tif because it is not mapped to tiff.
  for (const auto& [format, type] : {std::pair{"x-TIFF", "image/tiff"},
                                     {"PDF", "application/pdf"},
                                     {"Text/Plain", "text/plain"},
                                     {"TIF", "image/tif"}}) {
    call(format, "sendFax", concat(R"({"destinationUri":"040 1234567","data":"QUJD","format":")", format, "\"}"));
    // The blank is removed, the leading 0 becomes +49, and the plus sign is escaped as %2B in the
    // path.
    EXPECT_EQ(lastRequest().line, "PUT ums/fax/%2B49401234567");
    EXPECT_EQ(lastRequest().headers.at(2), concat("Content-Type: ", type));
    EXPECT_THAT(lastRequest().whole, Has(R"({"base64Data":"QUJD"})"));
  }
  // When both are given, the file wins, and the inline data must not be sent under either name.
  call("f", "sendFax", R"({"destinationUri":"300","data":"QUJD","dataFile":"a.pdf"})");
  EXPECT_THAT(lastRequest().whole, Has(R"({"dataFile":"a.pdf"})"));
  EXPECT_FALSE(lastRequest().whole.hasAnyChild({"data", "base64Data"}));
}

}  // namespace
}  // namespace pal::test
