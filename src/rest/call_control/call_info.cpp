#include "rest/call_control/call_info.hpp"

#include <deque>

#include "main/core/shared_fields.hpp"
#include "main/core/stacks.hpp"
#include "main/rest_core/operation.hpp"

namespace pal::velmor_ostrel {
namespace {

struct CallInfoQueue {
  std::deque<std::string> call_ids;  // The first is the one being asked about.
};

int askAboutFirstCall(Association& assoc, Transaction& monitor);

int goOnToNextCall(Association& assoc, Transaction& monitor, const Element& = {}) {
  auto& call_ids = monitor.fields<CallInfoQueue>().call_ids;
  monitor.on_response = nullptr;
  monitor.on_http_error = nullptr;
  if (monitor.cancelled()) call_ids.clear();
  if (!call_ids.empty()) call_ids.pop_front();
  if (!call_ids.empty()) askAboutFirstCall(assoc, monitor);
  return 0;
}

int queryCallInfo3rdPartyRestResponse(Association& assoc, Transaction& monitor, const Element& response) {
  const auto* voip = stacks(assoc).voip;
  if (voip != nullptr && succeeded(response)) voip->CallInfoEvent(assoc, monitor, response);
  return goOnToNextCall(assoc, monitor);
}

int askAboutFirstCall(Association& assoc, Transaction& monitor) {
  const auto call_id = monitor.fields<CallInfoQueue>().call_ids.front();
  monitor.fields<CallInfoQuery>().callinfo_callid = call_id;
  monitor.on_response = queryCallInfo3rdPartyRestResponse;
  monitor.on_http_error = goOnToNextCall;
  const auto request = rest_request(assoc, Method::Get, Path("cti/callinfo").segment(call_id));
  const int code = submit_authenticated(assoc, monitor, request);
  if (code == kNotSent) goOnToNextCall(assoc, monitor);
  return code;
}

}  // namespace

int queryCallInfo3rdPartyRest(Association& assoc, Transaction& monitor, TextView call_id) {
  assoc.debug("queryCallInfo3rdPartyRest: ", call_id);
  if (!nonEmpty(call_id)) return kNotSent;
  auto& call_ids = monitor.fields<CallInfoQueue>().call_ids;
  call_ids.emplace_back(*call_id);
  return call_ids.size() == 1 ? askAboutFirstCall(assoc, monitor) : 0;
}

}  // namespace pal::velmor_ostrel
