#include "csta/clearing.hpp"

#include "csta/call_end.hpp"
#include "csta/call_store.hpp"
#include "csta/elements.hpp"
#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/parked_requests.hpp"
#include "csta/session.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kWaitForServersEvent = 150ms;
constexpr auto kLingerAfterClearing = 30'000ms;

struct Clearing {
  Element clear_request;
};

}  // namespace

bool clearsCall(TextView method) { return method == "clearCall" || method == "cancelCall"; }

Element newClearRequest(std::string_view call_id, std::string_view device_id) {
  return newRequest("ClearConnection", {newConnection("connectionToBeCleared", call_id, device_id)});
}

int clearCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto call_id = filledText(parameters, "callID");
  if (!call_id) return result(assoc, transaction, kMandatoryParameterMissing);
  if (!sessionOpen(assoc)) return attach(assoc, transaction, clearCall, parameters);

  const auto device = getDeviceId(assoc, call_id);
  const auto request = newClearRequest(*call_id, device);
  transaction.fields<Clearing>().clear_request = request;
  return submit_monitored(assoc, transaction, request, device);
}

int cancelCall(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto id = filledText(parameters, "transactionID");
  if (id && !filledText(parameters, "callID")) {
    const auto* target = assoc.findTransaction(id);
    const auto call_id = target != nullptr ? filledText(target->answer, "callID") : std::nullopt;
    if (!call_id) return result(assoc, transaction, assoc.cancel(*id));
    parameters.replaceText("callID", call_id);
  }
  return clearCall(assoc, transaction, parameters);
}

int ClearConnectionResponse(Association& assoc, Transaction& transaction, const Element&) {
  if (transaction.reported) return 0;
  transaction.on_timer = indicateConnectionCleared;
  transaction.restartTimer(kWaitForServersEvent, TimerKind::Guard);
  return reportOnce(assoc, transaction, 0);
}

int indicateConnectionCleared(Association& assoc, Transaction& transaction, const Element&) {
  transaction.on_timer = nullptr;
  transaction.restartTimer(kLingerAfterClearing, TimerKind::Linger);
  const auto request = transaction.fields<Clearing>().clear_request;
  const auto connection = request.getChild("connectionToBeCleared");
  if (!connection) {
    assoc.error("indicateConnectionCleared: ", request ? "no cleared connection" : "no clear_request");
    return 0;
  }

  endCall(assoc, connection.getChildText("callID"),
          {.cause = "normalClearing", .method = transaction.method, .ahead_of_server = true});
  return 0;
}

}  // namespace pal::sipcsta
