#include "main/rest_core/operation.hpp"

#include "pal/host/stopping.hpp"

namespace pal::velmor_ostrel {
namespace {

// A request that the door holds back from a cancelled transaction has not failed: the client gave it up.
int reportIfNotSent(Association& assoc, Transaction& transaction, int code) {
  if (code < 0 && !isStopped(transaction)) result(assoc, transaction, notSentError(transaction));
  return code;
}

}  // namespace

int send(Association& assoc, Transaction& transaction, const Element& request, Handler on_response) {
  transaction.on_response = on_response;
  return reportIfNotSent(assoc, transaction, submit_authenticated(assoc, transaction, request));
}

int fetch(Association& assoc, Transaction& transaction, const Path& path, Handler on_response) {
  if (!path.complete()) return result(assoc, transaction, kMandatoryFieldEmpty);
  return send(assoc, transaction, rest_request(assoc, Method::Get, path), on_response);
}

int requestResource(Association& assoc, Transaction& transaction, const Path& path, Handler on_response) {
  transaction.on_response = on_response;
  return submit_authenticated(assoc, transaction, rest_request(assoc, Method::Get, path));
}

int sendPlain(Association& assoc, Transaction& transaction, const Element& request, Handler on_response) {
  transaction.on_response = on_response;
  return reportIfNotSent(assoc, transaction, submit(assoc, transaction, request));
}

Element unlessNull(const Element& member) { return member.jsonKind() == JsonKind::Null ? Element() : member; }
Text memberText(const Element& record, std::string_view name) { return unlessNull(record.getChild(name)).getText(); }
Element payloadOf(const Element& response) { return unlessNull(response.getChild("result")); }
Element contentOf(const Element& response) { return firstPresent(response.getChild("result"), response); }

bool succeeded(const Element& response) { return response.getChildText("resultCode") == kSuccess; }
bool isPartial(const Element& response) { return response.getChildText("resultCode") == "PARTIAL"; }

Element successfulResult(const Element& response) { return succeeded(response) ? payloadOf(response) : Element(); }

Text refusalOf(const Element& response) {
  return succeeded(response) || isPartial(response) ? std::nullopt : memberText(response, "resultCode");
}

Text bareRefusalOf(const Element& response) { return payloadOf(response) ? std::nullopt : refusalOf(response); }

std::string failureOf(const Element& response) { return refusalOf(response).value_or(std::string(kEmptyResponse)); }

std::string resultCodeOf(const Element& response) {
  return memberText(response, "resultCode").value_or(std::string(kEmptyResponse));
}

int answerChange(Association& assoc, Transaction& transaction, const Element& response) {
  const auto refusal = refusalOf(response);
  return refusal ? result(assoc, transaction, *refusal) : result(assoc, transaction, 0);
}

int answerChangeWithEmptyAnswer(Association& assoc, Transaction& transaction, const Element& response) {
  const auto refusal = refusalOf(response);
  return refusal ? result(assoc, transaction, *refusal) : result(assoc, transaction, 0, newAnswer());
}

}  // namespace pal::velmor_ostrel
