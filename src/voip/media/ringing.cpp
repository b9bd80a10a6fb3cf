#include "voip/media/ringing.hpp"

#include "main/core/stacks.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

// Whole milliseconds of a decimal number of seconds; 0 for any other text.
std::int64_t millisecondsOf(std::string_view seconds) {
  const auto whole = before(seconds, ".");
  const auto fraction = concat(after(seconds, "."), "000");
  if (!isDigits(concat(whole, fraction))) return 0;
  return parseSaturating(concat(whole, fraction.substr(0, 3))).value_or(0);
}

// The call of another stack is unknown to the user agent, which then plays the tone for no call.
Element toneRequest(const Element& parameters, std::string_view tone) {
  auto request = newParameter("call");
  const auto stack = parameters.getChildText("stack");
  const auto call_id = parameters.getChildText("callID");
  if (nonEmpty(call_id) && (!stack || equalsIgnoreCase(stack, kVoipStack))) request.appendText("call_id", call_id);
  request.appendText("tone", tone);
  return request;
}

int play(Association& assoc, Transaction& transaction, const Element& request) {
  const int code = perform(assoc, transaction, SipPrimitive::tone, request);
  return finish(assoc, transaction, code > 0 ? ResultCode(0) : errmsg(assoc, transaction, code));
}

}  // namespace

int startRinging(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto request = toneRequest(parameters, "ring");
  if (const auto playback = parameters.getChildText("playback"); nonEmpty(playback)) {
    request.appendText("playback", playback);
  }
  if (const auto duration = millisecondsOf(parameters.getChild("duration").textView()); duration > 0) {
    request.appendText("duration", duration);
  }
  return play(assoc, transaction, request);
}

int stopRinging(Association& assoc, Transaction& transaction, const Element& parameters) {
  return play(assoc, transaction, toneRequest(parameters, "off"));
}

}  // namespace pal::pjsip
