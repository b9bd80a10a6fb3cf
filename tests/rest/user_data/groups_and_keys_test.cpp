/*
 * Checks that changes to contact groups and function keys are worked out from what the server
 * holds. Such a call first reads the present state, merges the parameters into it and then sends
 * the resulting list, so a test usually supplies two replies: one for the read and one for the
 * write. Entries that survive must keep their server ids.
 */
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using ContactGroupTest = RestTest;
using FunctionKeyTest = RestTest;

// One row of a change table: the parameters of the call and the JSON body expected in the write
// that follows the read.
struct Change {
  std::string_view parameters;
  std::string_view body;
};

// Group 5 has an empty name, so a call that names no group finds it. Its second contact has no
// favNum, which lets an insert fill that in.
constexpr auto kGroups = R"([{"id":4,"name":"Other"},{"id":5,"name":"","entries":[
    {"id":50,"abId":1,"favNum":"HOME","modifiedOn":5},{"id":51,"abId":2}]}])";

TEST_F(ContactGroupTest, ListsAGroupWithItsContacts) {
  call("q", "queryContactGroups", R"({"queueId":"17"})");
  // Times are accepted as text or as number, and both end up with a millisecond twin. The second
  // contact, which has only an abId, does not appear in the answer.
  succeed(R"({"name":"A","id":5,"userId":42,"modifiedOn":"2023-11-14T22:13:20Z",
      "entries":[{"favNum":"HOME","id":50,"abId":1,"modifiedOn":1000},{"abId":2}]})");
  EXPECT_THAT(answerOf("q"), Is(R"({"contactGroup":{"contactGroupId":"5","contactGroupName":"A","userId":"42",
      "modifiedOn":"2023-11-14T22:13:20Z","modifiedOnMillis":"1700000000000","queueId":"17",
      "contact":{"contactId":"1","contactGroupEntryId":"50","modifiedOn":"1970-01-01T00:00:01.000Z",
                 "modifiedOnMillis":"1000","favoriteNumberType":"HOME"}}})"));
}

TEST_F(ContactGroupTest, ChangesTheMembers) {
  // A contact list replaces the members: contact 1 keeps entry id 50, contact 2 goes, and "3,4"
  // stays a text because it is not a number. Inserting contact 2 reuses entry 51. Deletion works
  // by contact id or by entry id, and the empty element removes nothing, so just the inserted
  // contact 3 remains.
  for (
      const auto& [parameters, body] : std::initializer_list<Change>{
          {"{}", "[]"},
          {R"({"contact":[{"contactId":"1","favoriteNumberType":"work"},{"contactId":"3,4","favoriteNumberType":"a"}]})",
           R"([{"id":50,"abId":1,"favNum":"WORK"},{"abId":"3,4","favNum":"A"}])"},
          {R"({"insert":[{"contactId":"1","favoriteNumberType":"home"},{"contactId":"2","favoriteNumberType":"work"}]})",
           R"([{"id":50,"abId":1,"favNum":"HOME"},{"id":51,"abId":2,"favNum":"WORK"}])"},
          {R"({"insert":{"contactId":"3","favoriteNumberType":"a"},
                "delete":[{"contactId":"1"},{"contactGroupEntryId":"51"},""]})",
           R"([{"abId":3,"favNum":"A"}])"},
      }) {
    call("m", "modifyContactGroup", parameters);
    // This answers the read; the body checked next belongs to the write, which the second reply
    // completes.
    succeed(kGroups);
    EXPECT_THAT(lastRequest().body, IsJson(body));
    succeed(R"({"id":5})");
    EXPECT_THAT(answerOf("m"), Is(R"({"contactGroup":{"contactGroupId":"5"}})"));
  }
  EXPECT_THAT(log(), HasSubstr("modifyContactGroup: 1 HOME exists."));

  // An insert without a number type is refused only after the read, so the reply has to be given
  // first.
  call("m", "modifyContactGroup", R"({"insert":{"contactId":"3"}})");
  succeed(kGroups);
  EXPECT_EQ(resultOf("m"), "MANDATORY_PARAMETER_MISSING");
}

TEST_F(ContactGroupTest, AnUnknownNameIsCreatedButNeitherRenamedNorDeleted) {
  constexpr auto kParameters = R"({"callCenterId":"2","contactGroupName":"New","newGroupName":"B",
      "contact":{"contactId":"1","favoriteNumberType":"home"}})";
  // The method name doubles as the call id, so each result can be looked up after the loop.
  // modifyContactGroup must come last, because the final request is expected to be its POST.
  for (const auto* method : {"renameContactGroup", "deleteContactGroup", "modifyContactGroup"}) {
    call(method, method, kParameters);
    succeed(kGroups);
  }
  EXPECT_EQ(resultOf("renameContactGroup"), "ENOENT: No such contact group");
  // Deleting a group that does not exist counts as done, whereas renaming one is an error.
  EXPECT_EQ(resultOf("deleteContactGroup"), "0");
  EXPECT_EQ(lastRequest().line, "POST callCenter/2/contactGroup");
  EXPECT_THAT(lastRequest().body, IsJson(R"({"name":"New","entries":[{"abId":1,"favNum":"HOME"}]})"));
}

TEST_F(ContactGroupTest, RenamingKeepsTheMembers) {
  // The id wins over the name, which belongs to group 4. The new name "7" must stay a text, and
  // the entries go back whole, including modifiedOn.
  call("r", "renameContactGroup", R"({"contactGroupId":"5","contactGroupName":"Other","newGroupName":"7"})");
  succeed(kGroups);
  EXPECT_THAT(lastRequest().body, IsJson(R"({"id":5,"name":"7","entries":[
      {"id":50,"abId":1,"favNum":"HOME","modifiedOn":5},{"id":51,"abId":2}]})"));
}

TEST_F(FunctionKeyTest, ChangesTheSet) {
  constexpr auto kKeys = R"([{"id":1,"keyNum":10,"on":true},{"id":2},{"keyNum":30}])";
  // A functionKey list replaces the set, but key 10 keeps its id and its "on" value. The replace
  // step finds key 11, which was inserted in the same call, and adds id 3 to it without losing
  // numKey. Deleting the unknown id 9 changes nothing. The stored key 30 has no id and is left out
  // of the bodies and of the answer.
  for (const auto& [parameters, body] : std::initializer_list<Change>{
           {"{}", "[]"},
           {R"({"functionKey":{"keyNum":"10","label":"A"}})", R"([{"id":1,"keyNum":"10","on":true,"label":"A"}])"},
           {R"({"insertFunctionKey":{"keyNum":"11","numKey":"x"},"replace":{"keyNum":"11","id":"3"}})",
            R"([{"id":1,"keyNum":10,"on":true},{"id":2},{"keyNum":"11","numKey":"x","id":3}])"},
           {R"({"delete":[{"keyNum":"10"},{"id":"9"},""]})", R"([{"id":2}])"},
       }) {
    call("m", "modifyFunctionKeys", parameters);
    succeed(kKeys);
    EXPECT_THAT(lastRequest().body, IsJson(body));
    succeed(kKeys);
    EXPECT_THAT(answerOf("m"), Is(R"({"functionKey":[{"id":"1","keyNum":"10","on":"true"},{"id":"2"}]})"));
  }

  // A key to be inserted needs a keyNum; without it the call ends after the read.
  call("m", "modifyFunctionKeys", R"({"insert":{"label":"A"}})");
  succeed(kKeys);
  EXPECT_EQ(resultOf("m"), "MANDATORY_PARAMETER_MISSING");
}

}  // namespace
}  // namespace pal::test
