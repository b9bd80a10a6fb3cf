#include "csta/parked_requests.hpp"

#include <utility>

#include "csta/fields.hpp"
#include "csta/giving_up.hpp"
#include "csta/monitor.hpp"
#include "csta/monitor_records.hpp"
#include "csta/session.hpp"
#include "csta/supervision.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {
namespace {

constexpr auto kLongestParking = 40'000ms;
constexpr auto kLingerAfterReplay = 1000ms;

// On the monitor.
struct ParkingPlace {
  Element pending_request;
  Text pending_request_transaction;
};

// On the transaction that made the request.
struct Parked {
  Element request;
  Handler own_timer = nullptr;
};

// Null when nobody waits there. The transaction may have given up, or ended and left its ID to another.
Transaction* waitingOn(const Association& assoc, Transaction& monitor) {
  const auto& place = monitor.fields<ParkingPlace>();
  auto* waiting = assoc.findTransaction(place.pending_request_transaction);
  const bool waits =
      waiting != nullptr && isParked(*waiting) && waiting->fields<Parked>().request == place.pending_request;
  return waits ? waiting : nullptr;
}

// A call that clears itself goes on listening with the request that placed it, or it would miss its own end.
bool listensWith(const Transaction& transaction, const Element& request) {
  return request.getName() != "ClearConnection" && (followsCall(transaction) || transaction.method == "transferCall");
}

void park(Association& assoc, Transaction& transaction, const Element& request, Transaction& monitor) {
  unpark(transaction);
  dropParkedRequest(assoc, monitor);
  assoc.debug("parking ", request.getName(), " of ", transaction.method, " ", transaction.ID, " on ", monitor.ID);
  monitor.fields<ParkingPlace>() = {.pending_request = request, .pending_request_transaction = transaction.ID};
  transaction.fields<Parked>() = {.request = request, .own_timer = std::exchange(transaction.on_timer, abandon)};
  transaction.restartTimer(kLongestParking, TimerKind::Guard);
}

void replay(Association& assoc, Transaction& transaction, const Element& request) {
  unpark(transaction);
  transaction.restartTimer(kLingerAfterReplay, TimerKind::Linger);
  if (listensWith(transaction, request)) listen(assoc, transaction, request);
  giveUpUnlessSent(assoc, transaction, submit(assoc, transaction, request));
}

}  // namespace

int submit_monitored(Association& assoc, Transaction& transaction, const Element& request, std::string_view device) {
  const int code = submit(assoc, transaction, request);
  if (code != CstaTransport::kNoSession) return code;
  auto* monitor = monitorOf(assoc, findMonitorRecord(assoc, device));
  if (monitor == nullptr) return code;

  park(assoc, transaction, request, *monitor);
  // While the session opens or is released, the monitor runs again in the next one without being told.
  if (!sessionChanging(assoc)) handleLoss(assoc, *monitor);
  return 0;
}

void submit_pending_requests(Association& assoc, Transaction& monitor) {
  if (const auto former_id = std::exchange(monitor.fields<Monitor>().pending_monitor_stop, std::nullopt)) {
    submit(assoc, monitor, newMonitorStopRequest(*former_id));
  }
  auto* waiting = waitingOn(assoc, monitor);
  if (waiting == nullptr) return;

  // A cancellation has stopped the parking timer, unless the operation has a cancel handler of its own. One that has
  // given its result sends only what ends what it began.
  const auto& request = monitor.fields<ParkingPlace>().pending_request;
  const bool done = waiting->hasResult() && !Gateway::endsCsta(request.getName());
  if (done || (waiting->cancelled() && !placesCall(*waiting))) {
    giveUp(assoc, *waiting, kConnectionError);
  } else {
    replay(assoc, *waiting, std::exchange(monitor.fields<ParkingPlace>().pending_request, {}));
  }
}

void dropParkedRequest(Association& assoc, Transaction& monitor) {
  if (auto* waiting = waitingOn(assoc, monitor)) giveUp(assoc, *waiting, kConnectionError);
}

bool isParked(const Transaction& transaction) {
  const auto* parked = transaction.find<Parked>();
  return parked != nullptr && parked->request;
}

void unpark(Transaction& transaction) {
  const auto parked = std::exchange(transaction.fields<Parked>(), {});
  if (transaction.on_timer == abandon) transaction.on_timer = parked.own_timer;
}

}  // namespace pal::sipcsta
