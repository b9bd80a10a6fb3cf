#include "voip/media/handover.hpp"

#include "main/core/stacks.hpp"
#include "voip/calls/followed_call.hpp"
#include "voip/report.hpp"
#include "voip/user_agent.hpp"

namespace pal::pjsip {
namespace {

std::optional<HandoverPrimitive> updateFor(std::string_view network) {
  if (network == "wifi" || network == "wireless") return HandoverPrimitive::wlan_update;
  if (network == "mobile") return HandoverPrimitive::mobile_update;
  return std::nullopt;
}

std::string_view statusText(int status) {
  switch (status) {
    case 0: return "NOTCONNECTED";
    case 1: return "LOW";
    case 2: return "OK";
    default: return "UNKNOWN";
  }
}

TextView intentOf(std::string_view action) {
  if (action == "HO_ACTION_CALL_HANDOVER_GSM") return "handover";
  if (action == "HO_ACTION_CALL_DISCONNECT") return "clearing";
  return std::nullopt;
}

}  // namespace

int propagateNetworkAvailability(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto answer = newAnswer();
  for (const auto& network : parameters.children()) {
    const auto update = updateFor(network.getName());
    if (!update || !assoc.gateway().offers(*update)) continue;
    const int status = assoc.gateway().perform(transaction, *update, network);
    if (status < 0) return finishWithError(assoc, transaction, status);
    answer.appendChild(newElement(network.getName(), {newElement("status", statusText(status))}));
  }
  return finish(assoc, transaction, 0, answer);
}

int VexlorCallState(Association& assoc, Transaction& transaction, const Element& event) {
  const auto call_id = event.getChildText("callID");
  const auto action = event.getChildText("event");
  if (!call_id || !action) {
    assoc.error(call_id ? "VexlorCallState: missing evname" : "VexlorCallState: missing callID");
    return -1;
  }
  if (!followsCall(transaction, call_id)) {
    assoc.debug("VexlorCallState: ", transaction.ID, " does not follow ", call_id);
    return 0;
  }

  if (const auto intent = intentOf(*action)) intend(assoc, transaction, *call_id, *intent);
  const auto information = transaction.answer.cloneElement("information");
  information.appendChild(event.cloneElement());
  information.replaceText("stack", kVoipStack);
  return progress(assoc, transaction, *action, information);
}

int VexlorStatistics(Association& assoc, Transaction& transaction, const Element& event) {
  if (transaction.method != "monitorCalls") return 0;
  const auto information = event.cloneElement("information");
  information.replaceText("stack", kVoipStack);
  return progress(assoc, transaction, "VEXLOR_STATISTICS", information);
}

}  // namespace pal::pjsip
