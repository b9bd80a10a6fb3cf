#include "engines/network/entries.hpp"

#include "engines/network/files.hpp"
#include "host/base64.hpp"
#include "pal/runtime/json.hpp"

namespace pal::network {
namespace {

constexpr int kNoContent = 204;
constexpr int kLocked = 423;
constexpr std::string_view kSuccess = "SUCCESS";
constexpr std::string_view kPartial = "PARTIAL";

Failure invalidBody() { return {"EBADMSG", "Invalid answer"}; }

ParsedObject readAnswer(const Element& request, const Reply& reply) {
  if (reply.body.empty() && (reply.status == kNoContent || requestMethod(request) != "GET")) {
    return newJsonObject("response", {newJsonString("resultCode", kSuccess)});
  }
  // "PARTIAL" is this client's word. From a server it would leave the request open for ever.
  auto answer = parseObject(reply.body);
  if (objectOf(answer).getChildText("resultCode") == kPartial) return Element();
  return answer;
}

std::optional<Failure> storeDownload(const Element& request, const Element& answer) {
  const auto file = request.getChildText("dataFile");
  const auto tag = request.getChildText("dataTag");
  if (!file || !tag || answer.getChildText("resultCode") != kSuccess) return std::nullopt;

  const auto result = answer.getChild("result");
  const auto member = result.getChild(*tag);
  if (!member || member.jsonKind() == JsonKind::Null) {
    result.removeChild(member);
    return std::nullopt;
  }
  const auto content = decodeBase64(member.textView());
  if (!content || member.jsonKind() != JsonKind::String) return invalidBody();
  member.setText("");
  return replaceFile(*file, *content);
}

// Leaves between one and `chunk_size` entries in the answer, and returns the pieces that go before it.
Entries takePieces(const Element& answer, std::int64_t chunk_size) {
  const auto list = answer.getChild("result");
  if (chunk_size <= 0 || list.jsonKind() != JsonKind::Array) return {};
  std::int64_t left = 0;
  for (auto item = list.getFirstChild(); item; item = item.getNextChild()) ++left;

  Entries pieces;
  for (; left > chunk_size; left -= chunk_size) {
    const auto part = newJsonArray("result");
    for (std::int64_t count = 0; count < chunk_size; ++count) part.appendChild(list.removeChild(list.getFirstChild()));
    pieces.push_back(
        {RestEntry::on_response, newJsonObject("response", {newJsonString("resultCode", kPartial), part})});
  }
  return pieces;
}

}  // namespace

ParsedObject parseObject(std::string_view json) {
  auto parsed = parseJson(json, "response");
  if (parsed.oversized) return tooManyValues();
  return parsed.element.jsonKind() == JsonKind::Object ? std::move(parsed.element) : Element();
}

Element objectOf(const ParsedObject& parsed) {
  const auto* const object = std::get_if<Element>(&parsed);
  return object != nullptr ? *object : Element();
}

Entry errorEntry(const Failure& failure) {
  return {RestEntry::HttpErrorResponse,
          newElement("error", concat("Reason: POSIX.1; cause=", failure.cause, "; text=\"", failure.text, '"'))};
}

Entry errorEntry(const Reply& reply) {
  auto head = concat("HTTP/1.1 ", reply.status, reply.reason.empty() ? "" : " ", reply.reason, "\r\n");
  for (const auto reason : reply.valuesOf("Reason")) head += concat("Reason: ", reason, "\r\n");
  const auto error = newElement("error", head);

  // The layer would prefer the body's code, but it knows a refused login by the status.
  if (reply.status != kUnauthorized && reply.status != kLocked) {
    const auto body = objectOf(parseObject(reply.body));
    const auto result = body.hasChild("result", "resultCode") ? body.getChild("result") : body;
    if (result.hasChild("resultCode")) error.ensureChild("result").appendCopies(result, {"resultCode", "hint"});
  }
  return {RestEntry::HttpErrorResponse, error};
}

Entry cookieEntry(const Reply& reply) {
  const auto cookies = newElement("cookies");
  for (const auto cookie : reply.valuesOf("Set-Cookie")) cookies.appendText("cookie", cookie);
  return {RestEntry::on_set_cookie, cookies.hasChildren() ? cookies : Element()};
}

Entries answerEntries(const Element& request, const Reply& reply) {
  if (reply.status / 100 != 2) return {errorEntry(reply)};
  const auto parsed = readAnswer(request, reply);
  if (const auto* const failure = std::get_if<Failure>(&parsed)) return {errorEntry(*failure)};
  const auto answer = objectOf(parsed);
  if (!answer) return {errorEntry(invalidBody())};
  if (const auto failure = storeDownload(request, answer)) return {errorEntry(*failure)};
  for (const auto location : reply.valuesOf("Location")) answer.replaceText("serverLocation", location);

  auto entries = takePieces(answer, parseSaturating(request.getChildText("chunkSize")).value_or(0));
  entries.push_back({RestEntry::on_response, answer});
  return entries;
}

}  // namespace pal::network
