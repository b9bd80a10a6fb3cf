#include "voip/calls/call_requests.hpp"

#include "voip/calls/followed_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {

Element callArgument(TextView call_id) {
  auto call = newParameter("call");
  call.appendText("call_id", call_id);
  return call;
}

Element callArgument(TextView call_id, TextView code, TextView reason) {
  auto call = callArgument(call_id);
  call.appendText("code", code);
  call.appendText("reason", reason);
  return call;
}

int listenAndPerform(Association& assoc, Transaction& transaction, SipPrimitive primitive, const Element& argument) {
  listen(assoc, transaction, argument);
  const int code = perform(assoc, transaction, primitive, argument);
  if (code < 0) {
    stoplisten(assoc, transaction);
    finishWithError(assoc, transaction, code);
  }
  return code;
}

int placeCall(Association& assoc, Transaction& transaction, const Element& call, Handler on_event) {
  transaction.on_event = on_event;
  const int index = listenAndPerform(assoc, transaction, SipPrimitive::make_call, call);
  if (index >= 0) transaction.fields<PlacedCall>().pjcid = index;
  return index;
}

int hangUpTransferred(Association& assoc, Transaction& transaction, TextView call_id) {
  return perform(assoc, transaction, SipPrimitive::hangup, callArgument(call_id, "200", "Transferred"));
}

}  // namespace pal::pjsip
