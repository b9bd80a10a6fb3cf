// The HTTP and websocket client: it keeps the open requests and channels, and hands their entries to the runtime.
#pragma once

#include <list>

#include "engines/network/channel.hpp"
#include "engines/network/http_request.hpp"

namespace pal::network {

class HttpClient final : public RestClient {
 public:
  explicit HttpClient(Context& context) : context_(context) {}

  int submit(Transaction& transaction, const Element& request) override;
  void stoplisten(Transaction& transaction) override;

  void prepare(Sleep& sleep) const;
  void run();
  bool busy() const;

 private:
  int submitMessage(Transaction& transaction, const Element& message);
  std::optional<Route> routeOf(const Transaction& transaction, const Element& request) const;
  Channel* channelOf(const Transaction& transaction);
  void runRequests();
  void runChannels();

  Context& context_;
  // Lists, because the layer adds to them while they are walked.
  std::list<HttpRequest> requests_;
  std::list<Channel> channels_;
};

}  // namespace pal::network
