#include "main/rest_core/host_entries.hpp"

#include "main/dialling/url.hpp"
#include "main/rest_core/event_channel.hpp"

namespace pal::velmor_ostrel {

int on_response(Association& assoc, Transaction& transaction, const Element& response) {
  return runSlot(transaction.on_response, assoc, transaction, response);
}

int on_channel_response(Association& assoc, Transaction& transaction, const Element& response) {
  auto* channel = transaction.find<StreamChannel>();
  return runSlot(channel != nullptr ? channel->on_answer : transaction.on_response, assoc, transaction, response);
}

int on_event(Association& assoc, Transaction& transaction, const Element& message) {
  return runSlot(transaction.on_event, assoc, transaction, message);
}

int on_alt_server(Association& assoc, Transaction&, const Element& host) {
  const auto server = assoc.getChild("server");
  int position = 1;
  for (auto url = server.getChild("restServerUrl"); url; url = server.getChild(concat("restServerUrl", ++position))) {
    if (split_url(url.textView()).host != host.textView()) continue;
    assoc.warn("on_alt_server: switched to ", host.textView(), " of ", url.getName());
    server.replaceText("restServerFirst", position);
    return position;
  }
  assoc.error("on_alt_server: no REST URL names ", host.textView());
  return 0;
}

int Fault(Association& assoc, Transaction& transaction, const Element&) {
  return result(assoc, transaction, "Cannot find dispatch method");
}

int getSSLOptions(Association& assoc, Transaction& transaction, const Element& parameters) {
  return result(assoc, transaction, 0, assoc.gateway().ssloptions(transaction, parameters));
}

}  // namespace pal::velmor_ostrel
