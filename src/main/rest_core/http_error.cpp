#include "main/rest_core/http_error.hpp"

#include "main/rest_core/authentication.hpp"
#include "main/rest_core/event_channel.hpp"

namespace pal::velmor_ostrel {
namespace {

bool isWordCharacter(char c) { return isLetterOrDigit(c) || c == '_'; }
bool isReasonCharacter(char c) { return isUpper(c) || c == '_'; }
bool isPrintable(char c) { return c >= ' ' && c <= '~'; }
bool isNotSpace(char c) { return !isSpace(c); }

Text serverCodeOf(const Element& result) {
  auto code = result.getChildText("resultCode");
  if (!longerThan(code, 3) || code == kSuccess) return std::nullopt;
  const auto hint = result.getChildText("hint");
  return longerThan(hint, 5) ? concat(code, " - ", hint) : code;
}

// Reason: POSIX.1; cause=ETIMEDOUT; text="Timed out"
Text posixReasonIn(std::string_view text) {
  constexpr std::string_view kTextMark = "; text=\"";
  auto rest = after(text, "Reason: POSIX.1; cause=").value_or("");
  const auto cause = leadingRun(rest, isWordCharacter);
  rest.remove_prefix(cause.size());
  if (cause.empty() || !rest.starts_with(kTextMark)) return std::nullopt;
  rest.remove_prefix(kTextMark.size());
  return contains(rest, "\"") ? Text(concat(cause, ": ", before(rest, "\""))) : std::nullopt;
}

// HTTP/1.1 404 Not Found
TextView errorStatusIn(std::string_view text) {
  while (const auto behind = after(text, "HTTP")) {
    const auto version = leadingRun(*behind, isNotSpace);
    text = behind->substr(version.size());
    text.remove_prefix(leadingRun(text, isSpace).size());
    if (!version.empty() && containsAnyOf(text.substr(0, 1), "3456")) return leadingRun(text, isPrintable);
  }
  return std::nullopt;
}

// Reason: USER_AUTHENTICATION_ERROR
TextView reasonWordIn(std::string_view text) {
  constexpr std::string_view kMark = "eason: ";
  for (auto at = text.find(kMark, 1); at != std::string_view::npos; at = text.find(kMark, at + 1)) {
    const auto word = leadingRun(text.substr(at + kMark.size()), isReasonCharacter);
    const auto rest = after(word, "_").value_or("");
    const bool has_two_parts = !word.starts_with('_') && !rest.empty() && isUpper(rest.front());
    if (has_two_parts && (text[at - 1] == 'R' || text[at - 1] == 'r')) return word;
  }
  return std::nullopt;
}

Text errorInRawText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (auto reason = posixReasonIn(text)) return reason;
  const auto status = errorStatusIn(text);
  return Text(status ? reasonWordIn(text).value_or(*status) : kConnectionError);
}

}  // namespace

std::string scanHttpError(const Element& response) {
  if (auto status = response.getChildText("status")) return *status;
  const auto error = firstPresent(serverCodeOf(response.getChild("result")), errorInRawText(response.textView()));
  if (!error) return std::string(kConnectionError);
  response.appendText("status", error);
  return *error;
}

namespace {

Handler& channelErrorSlot(Transaction& transaction) {
  auto* channel = transaction.find<StreamChannel>();
  return channel != nullptr ? channel->on_error : transaction.on_http_error;
}

int runErrorHandler(Association& assoc, Transaction& transaction, const Element& response, Handler& slot,
                    const std::string& error) {
  if (const auto handler = std::exchange(slot, nullptr)) return handler(assoc, transaction, response);
  return result(assoc, transaction, error);
}

}  // namespace

int HttpErrorResponse(Association& assoc, Transaction& transaction, const Element& response) {
  const auto error = scanHttpError(response);
  assoc.error("HTTP Error Response ", error);
  // A renewal that fails leaves the channel request that waited for it unsent.
  const bool fails_channel = isWebSocketRequest(parkedRequest(transaction));
  const bool waited_for = !wasAbandoned(transaction);
  dropParkedRequest(assoc, transaction);
  if (!waited_for) return 0;

  if (transaction.method == "monitorPresence") {
    assoc.error("cannot retrieve feature code for pick-up");
    return 0;
  }
  auto& slot = fails_channel ? channelErrorSlot(transaction) : transaction.on_http_error;
  return runErrorHandler(assoc, transaction, response, slot, error);
}

int on_channel_error(Association& assoc, Transaction& transaction, const Element& response) {
  const auto error = scanHttpError(response);
  assoc.error("HTTP Error Response ", error);
  return runErrorHandler(assoc, transaction, response, channelErrorSlot(transaction), error);
}

Element newHttpError(std::string_view status) { return newElement("error", {newElement("status", status)}); }

}  // namespace pal::velmor_ostrel
