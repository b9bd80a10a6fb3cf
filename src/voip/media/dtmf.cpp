#include "voip/media/dtmf.hpp"

#include "voip/account/account.hpp"
#include "voip/calls/call_requests.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

constexpr auto kDigitInterval = 300ms;

struct Dtmf {
  std::string callid;
  std::string digits;
  std::size_t sent = 0;
};

int endSending(Association& assoc, Transaction& transaction, int code) {
  transaction.on_timer = ignore;
  stoplisten(assoc, transaction);
  return finishWithOutcome(assoc, transaction, code);
}

int SendDigitsTimerEvent(Association& assoc, Transaction& transaction, const Element&) {
  auto& dtmf = transaction.fields<Dtmf>();
  if (dtmf.sent == dtmf.digits.size()) return endSending(assoc, transaction, 0);
  if (const int code = ensureAttached(assoc, transaction); code < 0) {
    if (dtmf.sent > 0) stoplisten(assoc, transaction);
    return code;
  }

  const auto digit = dtmf.digits.substr(dtmf.sent++, 1);
  const auto request = callArgument(dtmf.callid);
  request.appendText("dst_uri", digit);
  transaction.on_timer = SendDigitsTimerEvent;
  transaction.restartTimer(kDigitInterval);
  listen(assoc, transaction, request);
  if (const int code = perform(assoc, transaction, SipPrimitive::dial_dtmf, request); code < 0) {
    return endSending(assoc, transaction, code);
  }
  return progress(assoc, transaction, "DigitsGenerated",
                  voipInformation({newElement("callID", dtmf.callid), newElement("digits", digit)}));
}

}  // namespace

int generateDigits(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = parameters.getChildText("callID");
  const auto digits = parameters.getChildText("digits");
  if (!call_id || !digits) return finish(assoc, transaction, kMandatoryParameterMissing);
  transaction.fields<Dtmf>() = {.callid = *call_id, .digits = *digits};
  transaction.on_cancel = stopListeningOnCancel;
  return SendDigitsTimerEvent(assoc, transaction, {});
}

int ReceivedDTMFEvent(Association& assoc, Transaction& transaction, const Element& event) {
  const auto call_id = event.getChildText("call_id");
  const auto& call = transaction.answer;
  if (!call_id || !call) return 0;
  if (!followsCall(transaction, call_id)) {
    assoc.debug("ReceivedDTMFEvent: ", transaction.ID, " does not follow ", call_id);
    return 0;
  }
  if (!call.hasChild("deviceID")) return 0;

  const auto information = newInformation({call.getChild("callID"), call.getChild("deviceID")});
  information.appendText("digits", event.getChildText("digits"));
  return progress(assoc, transaction, "DigitsReceived", information);
}

}  // namespace pal::pjsip
