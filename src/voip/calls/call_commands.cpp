#include "voip/calls/call_commands.hpp"

#include "voip/account/account.hpp"
#include "voip/calls/call_news.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/conference_media.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

struct SipStatus {
  TextView code;
  TextView reason;
};

// Three digits anywhere in the text. When there is room for a reason, white space must follow them.
SipStatus acknowledgingStatus(std::string_view text) {
  const bool with_reason = text.size() >= 5;
  for (; text.size() >= 3; text.remove_prefix(1)) {
    const auto code = text.substr(0, 3);
    if (!isDigits(code)) continue;
    if (!with_reason) return {.code = code};
    if (text.size() > 3 && isSpace(text[3])) return {.code = code, .reason = text.substr(4)};
  }
  return {.code = "180"};
}

// A reason alone gives an empty code, which leaves the choice to the user agent.
SipStatus clearingStatus(TextView text) {
  if (!text) return {};
  const auto code = leadingDigits(*text);
  const auto rest = text->substr(code.size());
  if (rest.starts_with(' ')) return {.code = code, .reason = rest.substr(1)};
  return {.code = code, .reason = code.empty() && !rest.empty() ? text : std::nullopt};
}

}  // namespace

int acknowledgeCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  if (!callID) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  const auto status = acknowledgingStatus(parameters.getChild("sipStatus").textView());
  const int code =
      perform(assoc, transaction, SipPrimitive::answer_call, callArgument(callID, status.code, status.reason));
  return finishWithOutcome(assoc, transaction, code, newAnswer({newElement("callID", *callID)}));
}

int clearCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  if (!callID) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  const auto status = clearingStatus(viewOf(parameters, "sipStatus"));
  const auto call = callArgument(callID, status.code, status.reason);
  call.appendText("X-Feature", viewOf(parameters, "feature"));
  call.appendChild(parameters.getChild("sharingInstance"));
  const int code = perform(assoc, transaction, SipPrimitive::hangup, call);
  if (code == kMoreInstances) return finish(assoc, transaction, 0, voipAnswer({newElement("moreInstances", "true")}));
  return finishWithOutcome(assoc, transaction, code);
}

int cancelCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto transactionID = viewOf(parameters, "transactionID");
  if (!transactionID) return clearCall(assoc, transaction, parameters);
  return finish(assoc, transaction, assoc.cancel(*transactionID));
}

int muteCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto callID = viewOf(parameters, "callID");
  if (!callID) return finish(assoc, transaction, kMandatoryParameterMissing);
  if (const int code = ensureAttached(assoc, transaction); code < 0) return code;

  const auto mute = viewOf(parameters, "mute").value_or("TRUE");
  const auto call = callArgument(callID);
  call.appendText("mute", mute);
  const auto answer = newAnswer({newElement("callID", *callID)});
  const int code = perform(assoc, transaction, SipPrimitive::mute, call);
  if (code < 0) return finishWithError(assoc, transaction, code, answer);

  describeConferenceAudio(assoc, transaction, findCallInfo(assoc, callID), call);
  answer.appendText("muted", mute);
  return finish(assoc, transaction, 0, answer);
}

}  // namespace pal::pjsip
