/*
 * Runs tables of calls through the request layer to pin down what they have in common: the path
 * chosen, the refusal of incomplete parameters, and the handling of failed or cancelled replies.
 * Rows reuse one call id, so a row is brought to its end before the next begins. Taking the
 * requests empties the record, which lets a later check prove that nothing more was sent. Changes
 * that read first are tested at both steps.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using UserDataRequestTest = RestTest;

// One row of a table. The last member holds whatever the test compares: a request line, a result
// code or a JSON body.
struct Case {
  std::string_view method;
  std::string_view parameters;
  std::string_view expected;
};

TEST_F(UserDataRequestTest, ChoosesThePath) {
  // Queue 17 belongs to user 90, which is why address book rows with that queue lead to user/90
  // even when userId is 7.
  given(R"({"acdQueues":{"q17":{"id":"17","userId":"90"}}})");
  // Empty ids count as absent, so an empty contactId leads back to the user's picture. A contact's
  // picture is read from the own address book whatever the userId, with the slash in its id
  // escaped. For contact groups, the group id wins over the call center and the call center over
  // the queue. A limit of "05" is not taken into the query, and without a search criterion the
  // contacts are fetched by a plain GET.
  for (const auto& [method, parameters, line] : std::initializer_list<Case>{
           {"readUserPicture", R"({"userId":"7","contactId":"a/b"})", "GET user/ann%40pbx.example/ab/a%2Fb?pict=true"},
           {"readUserPicture", R"({"userId":"7","contactId":""})", "GET user/7?pict=true"},
           {"getCallLogByUserId", R"({"acd":"true","startTime":"5"})",
            "GET user/ann%40pbx.example/callLog?start=5&acd=true"},
           {"getUmsMessages", "{}", "GET user/ann%40pbx.example/ums?grpVm=true"},
           {"getUmsMessages", R"({"messageType":"FAX","groupVoiceMail":"false"})",
            "GET user/ann%40pbx.example/ums?grpVm=false"},
           {"getUmsMessages", R"({"messageType":"VOICE_MAIL"})", "GET user/ann%40pbx.example/vm/"},
           {"getUmsMessages", R"({"messageType":"RECORDED_CALL"})", "GET user/ann%40pbx.example/rec/"},
           {"getUmsMessages", R"({"messageType":"FAX"})", "GET user/ann%40pbx.example/fax/"},
           {"getAddressBookEntries", R"({"userId":"7","id":"","lastModified":"5"})", "GET user/7/ab?since=5"},
           {"getAddressBookEntries", R"({"userId":"7","acdQueueId":"17"})", "GET user/90/ab?private=true"},
           {"getAddressBookEntries", R"({"acdQueueId":"17","callCenterId":"2","lastModified":"5"})",
            "GET callCenter/2/ab?since=5&private=true"},
           {"getAddressBookEntries", R"({"acdQueueId":"17","callCenterId":"2","id":"8"})", "GET user/90/ab/8"},
           {"getAddressBookEntries", R"({"bookType":"MS365","limit":"5","filterMode":"true"})", "GET contacts"},
           {"getAddressBookEntries", R"({"bookType":"MS365","id":"1","limit":"05","filterMode":"false"})",
            "POST contacts/search"},
           {"queryContactGroups", R"({"callCenterId":"2","contactGroupId":"5"})", "GET contactGroup/5?deep=true"},
           {"queryContactGroups", R"({"queueId":"17","callCenterId":"2"})", "GET callCenter/2/contactGroup?deep=true"},
           {"queryContactGroups", R"({"acdQueueId":"17"})", "GET acdQueue/17/contactGroup?deep=true"},
           {"deleteContactGroup", R"({"contactGroupId":""})", "GET user/contactGroup?deep=true"},
       }) {
    call("q", method, parameters);
    // Matching the whole list shows that the call sent exactly one request.
    EXPECT_THAT(takeRequests(), ElementsAre(line));
    // The HTTP error text becomes the result as it stands and ends the call, which frees the id
    // for the next row.
    httpError("503 Busy");
    EXPECT_EQ(resultOf("q"), "503 Busy") << line;
  }
}

TEST_F(UserDataRequestTest, SendsNothingWithoutWhatItNeeds) {
  // A fax needs a dialable destination and content of a known format: "bob" is no number, and a
  // format alone brings no content. The format ends up in the Content-Type header, where a line
  // break would begin another header. probereadUmsMessage is the exception in this table, since it
  // answers AVAILABLE without asking the server. No queue has been set up here, so queue 17 is
  // unknown.
  for (const auto& [method, parameters, code] : std::initializer_list<Case>{
           {"changeUserProperties", "{}", "MANDATORY_FIELD_EMPTY"},
           {"uploadUserPicture", "{}", "MANDATORY_FIELD_EMPTY"},
           {"readUserPicture", R"({"userId":""})", "MANDATORY_FIELD_EMPTY"},
           {"deleteServerCallLog", R"({"id":""})", "MANDATORY_FIELD_EMPTY"},
           {"deleteUmsMessage", R"({"id":""})", "MANDATORY_FIELD_EMPTY"},
           {"readUmsMessage", "{}", "MANDATORY_FIELD_EMPTY"},
           {"probereadUmsMessage", "{}", "AVAILABLE"},
           {"sendFax", R"({"destinationUri":"300","dataFile":"a.tif"})", "MANDATORY_FIELD_EMPTY"},
           {"sendFax", R"({"destinationUri":"300","format":"pdf"})", "MANDATORY_FIELD_EMPTY"},
           {"sendFax", R"({"destinationUri":"bob","dataFile":"a.pdf"})", "MANDATORY_FIELD_EMPTY"},
           {"sendFax", R"({"destinationUri":"300","data":"QQ==","format":"a/b\r\nX-Evil: 1"})",
            "MANDATORY_FIELD_EMPTY"},
           {"addAddressBookEntry", "{}", "MANDATORY_FIELD_MISSING"},
           {"modifyAddressBookEntry", R"({"entry":{"id":""}})", "MANDATORY_FIELD_MISSING"},
           {"deleteAddressBookEntry", R"({"id":""})", "MANDATORY_FIELD_MISSING"},
           {"getAddressBookEntries", R"({"acdQueueId":"17"})", "ENOENT: No such acd queue"},
           {"renameContactGroup", R"({"contactGroupId":"5"})", "MANDATORY_PARAMETER_MISSING"},
       }) {
    call("q", method, parameters);
    EXPECT_EQ(resultOf("q"), code) << method << parameters;
  }

  // The paths under user/ann%40pbx.example depend on this name. The parameters below supply the
  // other fields these methods need, so that the missing name alone causes the refusal.
  section("identification").removeChild("provname");
  for (const auto* method : {"uploadUserPicture", "getCallLogByUserId", "getUmsMessages", "getAddressBookEntries",
                             "addAddressBookEntry", "modifyAddressBookEntry", "deleteAddressBookEntry"}) {
    call("q", method, R"({"pictureData":"QUJD","id":"1","entry":{"id":"1"}})");
    EXPECT_EQ(resultOf("q"), "MANDATORY_FIELD_EMPTY") << method;
  }
  // Requests are not taken earlier in this test, so this one check covers both loops.
  EXPECT_THAT(takeRequests(), IsEmpty());
}

TEST_F(UserDataRequestTest, AChangeFailsWhenItIsRefused) {
  // These calls write at once, without a read. An empty entry is enough to add a record, while the
  // table above shows that a missing one is not, and the file extension PDF is accepted in
  // capitals.
  for (const auto& [method, parameters, line] : std::initializer_list<Case>{
           {"deleteServerCallLog", R"({"id":"1"})", "DELETE callLog/1"},
           {"markAsReadCallLog", "{}", "PUT callLog/seen"},
           {"deleteUmsMessage", R"({"id":"1"})", "DELETE ums/1"},
           {"sendFax", R"({"destinationUri":"300","dataFile":"a.PDF"})", "PUT ums/fax/300"},
           {"addAddressBookEntry", R"({"entry":""})", "POST user/ann%40pbx.example/ab"},
           {"deleteAddressBookEntry", R"({"id":"1"})", "DELETE user/ann%40pbx.example/ab/1"},
           {"deleteContactGroup", R"({"contactGroupId":"5"})", "DELETE contactGroup/5"},
       }) {
    call("q", method, parameters);
    EXPECT_EQ(lastRequest().line, line);
    respond(R"({"resultCode":"DENIED"})");
    EXPECT_EQ(resultOf("q"), "DENIED") << line;
    call("q", method, parameters);
    // A reply without a resultCode counts as success and gives "0".
    respond("{}");
    EXPECT_EQ(resultOf("q"), "0") << line;
  }
}

TEST_F(UserDataRequestTest, AChangeThatReadsFirstStopsAtEitherRefusal) {
  // The last column is the write that follows a successful read. The picture goes to user/42, the
  // own id, although the reply carries id 5, and the address book entry is written to the own book
  // despite userId 7.
  for (const auto& [method, parameters, write] : std::initializer_list<Case>{
           {"uploadUserPicture", R"({"pictureData":"QUJD"})", "PUT user/42"},
           {"markAsReadUmsMessage", R"({"id":"5"})", "PUT ums/5"},
           {"modifyAddressBookEntry", R"({"userId":"7","entry":{"id":"5"}})", "PUT user/ann%40pbx.example/ab/5"},
           {"modifyContactGroup", R"({"contactGroupName":"A"})", "PUT contactGroup/5/entry/apply"},
           {"renameContactGroup", R"({"contactGroupName":"A","newGroupName":"B"})", "PUT contactGroup/5"},
           {"deleteContactGroup", R"({"contactGroupName":"A"})", "DELETE contactGroup/5"},
           {"modifyFunctionKeys", R"({"insert":{"keyNum":"1"}})", "PUT user/softPhoneFuncKey/apply"},
       }) {
    call("q", method, parameters);
    // Drops the read from the record, so that the check after the refusal sees only a write sent
    // in spite of it.
    takeRequests();
    respond(R"({"resultCode":"DENIED"})");
    EXPECT_EQ(resultOf("q"), "DENIED") << method;
    EXPECT_THAT(takeRequests(), IsEmpty());

    call("q", method, parameters);
    // One reply serves all rows: it is a record with id 5 and also a group named A, accepted as a
    // single object instead of a list.
    succeed(R"({"id":5,"name":"A"})");
    EXPECT_EQ(lastRequest().line, write);
    respond(R"({"resultCode":"CONFLICT"})");
    EXPECT_EQ(resultOf("q"), "CONFLICT") << method;
  }
}

// A change that is cancelled while its read is out writes nothing, and the transaction ends without a result.
TEST_F(UserDataRequestTest, ACancelledChangeWritesNothing) {
  // The rows include a group that would have been created and one that would have ended without a
  // write, so every way out of the read is covered.
  for (const auto& [method, parameters, read] : std::initializer_list<Case>{
           {"modifyFunctionKeys", R"({"functionKey":{"keyNum":"10","label":"A"}})", "GET user/softPhoneFuncKey"},
           {"modifyContactGroup", R"({"contactGroupName":"A","contact":{"contactId":"1","favoriteNumberType":"home"}})",
            "GET user/contactGroup?deep=true"},
           {"modifyContactGroup", R"({"contactGroupName":"New"})", "GET user/contactGroup?deep=true"},
           {"renameContactGroup", R"({"contactGroupName":"A","newGroupName":"B"})", "GET user/contactGroup?deep=true"},
           {"deleteContactGroup", R"({"contactGroupName":"A"})", "GET user/contactGroup?deep=true"},
           {"deleteContactGroup", R"({"contactGroupName":"Nobody"})", "GET user/contactGroup?deep=true"},
           {"modifyAddressBookEntry", R"({"entry":{"id":"5","note":"x"}})", "GET user/ann%40pbx.example/ab/5"},
           {"uploadUserPicture", R"({"pictureData":"QUJD"})", "GET user/ann%40pbx.example"},
           {"markAsReadUmsMessage", R"({"id":"5"})", "GET ums/5"},
       }) {
    call("c", method, parameters);
    EXPECT_THAT(takeRequests(), ElementsAre(read)) << method;
    // The order matters: the read is already out, and its reply arrives after the cancellation.
    cancel("c");
    succeed(R"({"id":5,"name":"A"})");
    EXPECT_THAT(takeRequests(), IsEmpty()) << method << parameters;
    // No late result may be stored, so the result still reads "pending" although the call is no
    // longer live.
    EXPECT_EQ(resultOf("c"), "pending") << method << parameters;
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(UserDataRequestTest, WritesARecordBackAsItCameButNeverAMissingOne) {
  // Values the call does not touch must keep their JSON types: the number, the boolean, the empty
  // list and the null. Of the entry's members, "on" is not taken over, the zip code 10115 becomes
  // a number as it has no leading zero, and an empty note is sent so that a note can be cleared.
  for (const auto& [method, parameters, body] : std::initializer_list<Case>{
           {"uploadUserPicture", R"({"pictureData":"QUJD"})",
            R"({"id":5,"on":true,"tags":[],"x":null,"pictureData":"QUJD"})"},
           {"markAsReadUmsMessage", R"({"id":"5"})", R"({"id":5,"on":true,"tags":[],"x":null,"flag":"SEEN"})"},
           {"modifyAddressBookEntry", R"({"entry":{"id":"5","note":"","zipCode":"10115","on":"no"}})",
            R"({"id":5,"on":true,"tags":[],"x":null,"zipCode":10115,"note":""})"},
       }) {
    call("q", method, parameters);
    succeed(R"({"id":5,"on":true,"tags":[],"x":null})");
    EXPECT_THAT(lastRequest().body, IsJson(body));
    succeed();
    EXPECT_EQ(resultOf("q"), "0");

    call("q", method, parameters);
    // A null record gives nothing to merge into, so the call fails instead of writing a record
    // made of the changes alone.
    succeed("null");
    EXPECT_EQ(resultOf("q"), "EmptyResponse") << method;
  }
}

}  // namespace
}  // namespace pal::test
