/*
 * Lists, reads, marks and deletes the user's unified messages through REST requests. Each
 * operation that needs the server builds a path, sends a request and names the handler that turns
 * the response into the client's answer. Where a handler needs the client's parameters again, the
 * operation stores them in the transaction before it sends. Marking as read takes two rounds,
 * since the record is fetched first and then written back with a new flag.
 */
#include "rest/user_data/messages.hpp"

#include "main/dialling/sip_numbers.hpp"
#include "main/rest_core/operation.hpp"
#include "main/rest_core/server_time.hpp"
#include "rest/lists.hpp"
#include "rest/user_data/download.hpp"

namespace pal::velmor_ostrel {
namespace {

// A single type has a list of its own below the user's path, whereas no type, several types or a
// group voice mail parameter lead to the combined one. VOICE_MAIL gives "vm/", and
// "VOICE_MAIL,FAX" gives "ums" with grpVm set to "true". A single type that is neither VOICE_MAIL
// nor RECORDED_CALL ends at "fax/".
Path listPath(const Association& assoc, const Element& parameters) {
  const auto type = parameters.getChildText("messageType");
  const auto group_voice_mail = parameters.getChildText("groupVoiceMail");
  auto path = userPath(assoc);
  if (!type || contains(type, ",") || group_voice_mail) {
    // The parameter's presence picks this list and its value is passed on, so "false" also comes
    // here.
    return path.fixed("ums").query("grpVm", group_voice_mail.value_or("true"));
  }
  if (type == "VOICE_MAIL") return path.fixed("vm/");
  return path.fixed(type == "RECORDED_CALL" ? "rec/" : "fax/");
}

Path messagePath(const Element& parameters) { return Path("ums").segment(parameters.getChildText("id")); }

Text fileTypeOf(const Element& message) {
  const auto url = message.getChild("contentUrl").textView();
  // Cutting at the last slash first keeps a dot in a directory from being taken for the file's:
  // "a/v1.2/msg.wav" is cut to "/msg.wav", which gives "wav".
  const auto slash = url.rfind('/');
  return Text(after(slash == std::string_view::npos ? url : url.substr(slash), "."));
}

Element listedMessage(const Association& assoc, const Element& message) {
  auto entry = newElement("umsMessages");
  entry.appendCopies(message, {"id", "userId", "peerName", "duration", "createdOn", "incoming"});
  if (const auto peer = memberText(message, "peerUri")) entry.appendText("peerUri", pjsip::to_canonical(assoc, peer));
  entry.appendText("fileType", fileTypeOf(message));
  // This converts the copy in `entry`, so it has to come after the fields are copied from the
  // message.
  replace_millis_by_utc(entry, "createdOn");
  entry.appendChild(message.getChild("flag").cloneElement("messageFlag"));
  entry.appendText("messageType", memberText(message, "type"));
  return entry;
}

int getUmsMessagesResponse(Association& assoc, Transaction& transaction, const Element& response) {
  if (!succeeded(response)) return result(assoc, transaction, failureOf(response));
  const auto wanted = transaction.parameters.getChildText("messageType");
  const auto answer = newAnswer();
  answer.appendText("messageType", wanted);

  const auto list = payloadOf(response);
  // The JSON parser names an array's items after the array, so those of "result" are called
  // "result_element".
  for (const auto& message : list.children("result_element")) {
    const auto type = memberText(message, "type");
    // The combined list can hold types that the client didn't ask for, so the filter is applied
    // here again. A message without a type is listed only when no type was asked for.
    if (!wanted || (type && contains(wanted, *type))) answer.appendChild(listedMessage(assoc, message));
  }
  // The error stands for a response without a list. A list in which nothing matches is still a
  // success, with no entries.
  return result(assoc, transaction, list ? kSuccess : "NO_UMS_MESSAGES_PRESENT", answer);
}

int readUmsMessageResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto message = takeRecord(response);
  if (!succeeded(response) || !message) return result(assoc, transaction, failureOf(response));

  const auto content = takeContent(message, "data");
  if (!content) return result(assoc, transaction, kNoContent);
  const auto answer = newAnswer();
  answer.appendText("fileType", fileTypeOf(message));
  answer.appendChild(*content);
  answer.appendText("dataFile", downloadedFile(transaction));
  answer.appendCopies(message, {"id", "type"});
  return result(assoc, transaction, 0, answer);
}

// The second round of marking as read: the fetched record goes back as a whole, with its flag set
// here. The path is built from the stored parameters, so the PUT goes to the same message as the
// GET.
int writeSeenFlag(Association& assoc, Transaction& transaction, const Element& response) {
  const auto message = takeRecord(response);
  if (!succeeded(response) || !message) return result(assoc, transaction, failureOf(response));
  message.replaceText("flag", "SEEN");
  const auto request = rest_request(assoc, Method::Put, messagePath(transaction.parameters), message);
  return send(assoc, transaction, request, answerChange);
}

}  // namespace

int getUmsMessages(Association& assoc, Transaction& transaction, const Element& parameters) {
  // The response handler reads the wanted types from here, so they are stored before the fetch.
  transaction.parameters = parameters;
  return fetch(assoc, transaction, listPath(assoc, parameters), getUmsMessagesResponse);
}

int readUmsMessage(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = messagePath(parameters).query("data", "true");
  // Without an id the path is incomplete, and the client gets its error before anything is sent.
  if (!path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);
  const auto request = rest_request(assoc, Method::Get, path);
  // The target for the content is settled before the request goes out, and
  // `readUmsMessageResponse` later reports the resulting file as "dataFile".
  directToFile(transaction, request, "data", parameters, "dataFile");
  return send(assoc, transaction, request, readUmsMessageResponse);
}

int markAsReadUmsMessage(Association& assoc, Transaction& transaction, const Element& parameters) {
  transaction.parameters = parameters;
  return fetch(assoc, transaction, messagePath(parameters), writeSeenFlag);
}

int deleteUmsMessage(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto path = messagePath(parameters);
  if (!path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);
  return send(assoc, transaction, rest_request(assoc, Method::Delete, path), answerChange);
}

// Answers at once, without a request and without looking at the parameters.
int probereadUmsMessage(Association& assoc, Transaction& transaction, const Element&) {
  return result(assoc, transaction, "AVAILABLE");
}

}  // namespace pal::velmor_ostrel
