#include "engines/network/http_client.hpp"

#include <array>

#include "pal/runtime/json.hpp"

namespace pal::network {
namespace {

constexpr int kNotSent = -1;

// In the order of Opcode.
constexpr auto kOpcodeNames = std::to_array<std::string_view>({"TEXT", "BINARY", "PING", "PONG", "CLOSE"});

std::optional<Frame> frameOf(const Element& message) {
  const auto* const name = std::ranges::find(kOpcodeNames, requestMethod(message));
  if (name == kOpcodeNames.end()) return std::nullopt;
  const auto data = message.getChild("data");
  Frame frame{static_cast<Opcode>(name - kOpcodeNames.begin()), data ? writeJson(data) : ""};
  const bool controls = frame.opcode == Opcode::Ping || frame.opcode == Opcode::Pong;
  if (controls && frame.payload.size() > kLargestControlPayload) return std::nullopt;
  return frame;
}

}  // namespace

int HttpClient::submit(Transaction& transaction, const Element& request) {
  if (isWebSocketRequest(request)) return submitMessage(transaction, request);
  auto route = routeOf(transaction, request);
  if (!route) return kNotSent;
  requests_.emplace_back(context_, transaction.ID, request, std::move(*route));
  context_.transfers.wake();
  return 0;
}

int HttpClient::submitMessage(Transaction& transaction, const Element& message) {
  auto frame = frameOf(message);
  if (!frame) return kNotSent;
  if (frame->opcode == Opcode::Close) {
    stoplisten(transaction);
    return 0;
  }
  auto* channel = channelOf(transaction);
  if (channel == nullptr) {
    auto route = routeOf(transaction, message);
    if (!route) return kNotSent;
    channel = &channels_.emplace_back(context_, transaction.ID, std::move(*route));
  }
  channel->send(std::move(*frame));
  return 0;
}

void HttpClient::stoplisten(Transaction& transaction) {
  if (auto* channel = channelOf(transaction)) channel->close();
}

std::optional<Route> HttpClient::routeOf(const Transaction& transaction, const Element& request) const {
  auto route = Route::of(context_.association(), request);
  if (!route) context_.association().error("no usable server URL for ", transaction.method, " ", transaction.ID);
  return route;
}

Channel* HttpClient::channelOf(const Transaction& transaction) {
  const auto found = std::ranges::find_if(
      channels_, [&](const Channel& channel) { return channel.wanted() && channel.id() == transaction.ID; });
  return found != channels_.end() ? &*found : nullptr;
}

void HttpClient::prepare(Sleep& sleep) const {
  for (const auto& channel : channels_) channel.prepare(sleep);
}

void HttpClient::run() {
  runRequests();
  runChannels();
}

// Requests that the layer submits meanwhile wait for the next turn, so that the timers get theirs.
void HttpClient::runRequests() {
  auto request = requests_.begin();
  for (auto count = requests_.size(); count > 0; --count) {
    const auto entries = request->run();
    for (const auto& [name, element] : entries) {
      context_.runtime->restEntry(request->id(), name, element, RestOrigin::Request);
    }
    request = entries.empty() ? std::next(request) : requests_.erase(request);
  }
}

void HttpClient::runChannels() {
  for (auto& channel : channels_) {
    for (const auto& [name, element] : channel.run()) {
      if (!channel.wanted()) break;
      // The handler of the error may open the transaction's next channel.
      if (name == RestEntry::HttpErrorResponse) channel.close();
      context_.runtime->restEntry(channel.id(), name, element, RestOrigin::Channel);
    }
  }
  channels_.remove_if([](const Channel& channel) { return channel.ended(); });
}

bool HttpClient::busy() const { return !requests_.empty() || !std::ranges::all_of(channels_, &Channel::wanted); }

}  // namespace pal::network
