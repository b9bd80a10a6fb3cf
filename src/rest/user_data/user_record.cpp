/*
 * Changes the user's mobile number and picture on the server, and reads the pictures of users and
 * contacts. Both changes write a whole record back: the number goes into a copy of the record that
 * the association holds, the picture into one fetched just before. The transaction carries the
 * client's parameters from the first call to the response handlers. Missing mandatory input is
 * answered before any request is sent.
 */
#include "rest/user_data/user_record.hpp"

#include "main/rest_core/operation.hpp"
#include "rest/lists.hpp"
#include "rest/user_data/download.hpp"

namespace pal::velmor_ostrel {
namespace {

// The record is read under the provisioning name, but written under the server's id.
Path changePath(const Association& assoc) { return Path("user").segment(assoc.getChildText("user", "id")); }

int changeUserPropertiesRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!refusalOf(response)) {
    // The number comes from the stored parameters, so the association's record matches what was
    // sent.
    assoc.ensureChild("user").replaceText("mobilePhone", transaction.parameters.getChildText("mobileNumber"));
  }
  return answerChange(assoc, transaction, response);
}

// The second round of an upload: it puts the picture into the record just fetched and sends that
// back, so the record's other fields go along with it. `uploadUserPicture` has already checked
// that the path for writing is complete.
int writeUserPicture(Association& assoc, Transaction& transaction, const Element& response) {
  const auto record = takeRecord(response);
  if (refusalOf(response) || !record) return result(assoc, transaction, failureOf(response));
  record.replaceText("pictureData", transaction.parameters.getChildText("pictureData"));
  return send(assoc, transaction, rest_request(assoc, Method::Put, changePath(assoc), record), answerChange);
}

int readuserPictureRestResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!succeeded(response)) return result(assoc, transaction, failureOf(response));
  const auto content = takeContent(response.getChild("result"), "pictureData");
  if (!content) return result(assoc, transaction, kNoContent);

  // The content travels as "pictureData" on the server's side, but the client gets it as
  // "Picture".
  const auto answer = newAnswer({renamed(*content, "Picture")});
  answer.appendText("pictureFile", downloadedFile(transaction));
  return result(assoc, transaction, 0, answer);
}

}  // namespace

int changeUserProperties(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto number = parameters.getChildText("mobileNumber");
  const auto path = changePath(assoc);
  if (!number || !path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);

  // The change is made on a clone, so the association keeps the old number if the server refuses
  // the new one.
  const auto record = assoc.getChild("user").cloneElement();
  record.replaceText("mobilePhone", number);
  transaction.parameters = parameters;
  return send(assoc, transaction, rest_request(assoc, Method::Put, path, record), changeUserPropertiesRestResponse);
}

int uploadUserPicture(Association& assoc, Transaction& transaction, const Element& parameters) {
  // The server's id is needed only for the later write, but testing it now avoids a fetch whose
  // result couldn't be written back. The test is for the presence of "pictureData", not for its
  // content.
  if (!parameters.hasChild("pictureData") || !changePath(assoc).complete()) {
    return result(assoc, transaction, kMandatoryFieldEmpty);
  }
  transaction.parameters = parameters;
  return fetch(assoc, transaction, userPath(assoc), writeUserPicture);
}

int readUserPicture(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto contact_id = idParameter(parameters, {"contactId"});
  // A contact id takes precedence over a user id, and leads to the address book below the user's
  // own path. With neither, the path stays incomplete and the request is refused below.
  auto path = contact_id ? userPath(assoc).fixed("ab").segment(contact_id)
                         : Path("user").segment(parameters.getChildText("userId"));
  if (!path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);

  const auto request = rest_request(assoc, Method::Get, path.query("pict", "true"));
  directToFile(transaction, request, "pictureData", parameters, "pictureFile");
  return send(assoc, transaction, request, readuserPictureRestResponse);
}

}  // namespace pal::velmor_ostrel
