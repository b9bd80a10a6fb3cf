#include "rest/call_control/call_info.hpp"

#include <deque>

#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"
#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

struct CallInfoQueue {
  std::deque<std::string> waiting;
  bool query_open = false;
  bool submitting = false;
};

int askAboutWaitingCalls(Association& assoc, Transaction& monitor);

void closeQuery(Transaction& monitor) {
  monitor.fields<CallInfoQueue>().query_open = false;
  monitor.on_response = nullptr;
  monitor.on_http_error = nullptr;
}

int goOnToNextCall(Association& assoc, Transaction& monitor, const Element& = {}) {
  closeQuery(monitor);
  auto& queue = monitor.fields<CallInfoQueue>();
  if (monitor.cancelled()) queue.waiting.clear();
  if (!queue.submitting) askAboutWaitingCalls(assoc, monitor);
  return 0;
}

int queryCallInfo3rdPartyRestResponse(Association& assoc, Transaction& monitor, const Element& response) {
  const auto* voip = stacks(assoc).voip;
  if (voip != nullptr && succeeded(response)) voip->CallInfoEvent(assoc, monitor, response);
  return goOnToNextCall(assoc, monitor);
}

// Without credentials the error handler runs inside the submission. It leaves the next call to this loop, so that the
// stack does not grow with the queue.
int askAboutWaitingCalls(Association& assoc, Transaction& monitor) {
  auto& queue = monitor.fields<CallInfoQueue>();
  auto& call_id = monitor.fields<CallInfoQuery>().callinfo_callid;
  int code = 0;
  queue.submitting = true;
  while (!queue.query_open && !queue.waiting.empty()) {
    call_id = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    queue.query_open = true;
    monitor.on_http_error = goOnToNextCall;
    code = requestResource(assoc, monitor, Path("cti/callinfo").segment(call_id), queryCallInfo3rdPartyRestResponse);
    if (code == kNotSent) closeQuery(monitor);
  }
  queue.submitting = false;
  return code;
}

}  // namespace

int queryCallInfo3rdPartyRest(Association& assoc, Transaction& monitor, TextView call_id) {
  assoc.debug("queryCallInfo3rdPartyRest: ", call_id);
  if (!nonEmpty(call_id)) return kNotSent;
  monitor.fields<SideRequests>();
  monitor.fields<CallInfoQueue>().waiting.emplace_back(*call_id);
  return askAboutWaitingCalls(assoc, monitor);
}

}  // namespace pal::velmor_ostrel
