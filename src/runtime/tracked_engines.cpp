#include "runtime/tracked_engines.hpp"

#include <algorithm>
#include <array>

namespace pal {
namespace {

EngineHolds& holdsOf(Transaction& transaction) { return LiveTransaction::of(transaction).holds; }

struct SipQuery {
  SipPrimitive primitive;
  std::string_view answer;
  bool (*accepted)(int code);
};

constexpr bool taken(int code) { return code >= 0; }
constexpr bool inProgress(int code) { return code == 115; }

// The primitives that the user agent answers through the transaction, rather than by an event.
constexpr auto kSipQueries = std::to_array<SipQuery>({
    {.primitive = SipPrimitive::get_audio, .answer = "getDeviceAudioResponse", .accepted = taken},
    {.primitive = SipPrimitive::get_video, .answer = "getDeviceVideoResponse", .accepted = taken},
    {.primitive = SipPrimitive::reinvite, .answer = "transmitVideoResponse", .accepted = inProgress},
});

void noteSipQuery(EngineHolds& holds, SipPrimitive primitive, int code) {
  for (const auto& query : kSipQueries) {
    if (query.primitive == primitive && query.accepted(code)) holds.sip_answers.emplace_back(query.answer);
  }
}

// Notes a CSTA request that the engine has taken, and passes the engine's code on.
int noteCstaRequest(EngineHolds& holds, std::string_view service, int code) {
  if (code >= 0) holds.csta_requests.emplace_back(service);
  return code;
}

// Counts a request that the engine has taken, and passes the engine's code on.
int countIfSent(int& open_requests, int code) {
  if (code >= 0) ++open_requests;
  return code;
}

class TrackedUserAgent final : public SipUserAgent {
 public:
  TrackedUserAgent(SipUserAgent& engine, TransactionTable& table) : engine_(engine), table_(table) {}

  bool offers(SipPrimitive primitive) const override { return engine_.offers(primitive); }
  bool active() const override { return engine_.active(); }
  std::string strerror(int code) const override { return engine_.strerror(code); }

  int perform(SipPrimitive primitive, Transaction& transaction, const Element& argument) override {
    const int code = engine_.perform(primitive, transaction, argument);
    auto& holds = holdsOf(transaction);
    if (primitive == SipPrimitive::listen) holds.sip.listen(argument);
    if (primitive == SipPrimitive::make_call) holds.sip.callPlaced(code);
    if (primitive == SipPrimitive::stoplisten) holds.sip = {};
    if (primitive == SipPrimitive::release) {
      for (const auto& live : table_.all()) {
        live->holds.sip = {};
        live->holds.sip_answers.clear();
      }
    }
    noteSipQuery(holds, primitive, code);
    return code;
  }

 private:
  SipUserAgent& engine_;
  TransactionTable& table_;
};

class TrackedCstaTransport final : public CstaTransport {
 public:
  TrackedCstaTransport(CstaTransport& engine, TransactionTable& table) : engine_(engine), table_(table) {}

  bool active() const override { return engine_.active(); }

  int submit(Transaction& transaction, const Element& request, Carrier carrier) override {
    return noteCstaRequest(holdsOf(transaction), request.getName(), engine_.submit(transaction, request, carrier));
  }

  void listen(Transaction& transaction, const Element& request) override {
    engine_.listen(transaction, request);
    holdsOf(transaction).csta_event_handler = concat(request.getName(), "Event");
  }

  void stoplisten(Transaction& transaction) override {
    engine_.stoplisten(transaction);
    holdsOf(transaction).csta_event_handler.reset();
  }

  // Without a session there is no BYE to be answered.
  int release(Transaction& transaction) override {
    if (!engine_.active()) return engine_.release(transaction);
    return noteCstaRequest(holdsOf(transaction), {}, engine_.release(transaction));
  }

  void close(Transaction& transaction) override {
    engine_.close(transaction);
    for (const auto& live : table_.all()) live->holds.csta_requests.clear();
  }

  int check_network(Transaction& transaction, const Element& parameters) override {
    return engine_.check_network(transaction, parameters);
  }

 private:
  CstaTransport& engine_;
  TransactionTable& table_;
};

class TrackedRestClient final : public RestClient {
 public:
  explicit TrackedRestClient(RestClient& engine) : engine_(engine) {}

  int submit(Transaction& transaction, const Element& request) override {
    const int code = engine_.submit(transaction, request);
    auto& holds = holdsOf(transaction);
    if (!isWebSocketRequest(request)) return countIfSent(holds.http_requests, code);
    holds.channel = requestMethod(request) != "CLOSE" && (holds.channel || code >= 0);
    return code;
  }

  void stoplisten(Transaction& transaction) override {
    engine_.stoplisten(transaction);
    holdsOf(transaction).channel = false;
  }

  std::string restauth(const Element& identification) const override { return engine_.restauth(identification); }

  Element ssloptions(Transaction& transaction, const Element& parameters) override {
    return engine_.ssloptions(transaction, parameters);
  }

 private:
  RestClient& engine_;
};

class TrackedDnsResolver final : public DnsResolver {
 public:
  explicit TrackedDnsResolver(DnsResolver& engine) : engine_(engine) {}

  int submit(Transaction& transaction, const Element& request) override {
    return countIfSent(holdsOf(transaction).dns_requests, engine_.submit(transaction, request));
  }

  int addServer(Transaction& transaction, const Element& server) override {
    return engine_.addServer(transaction, server);
  }

 private:
  DnsResolver& engine_;
};

template <class Tracked, class Engine>
std::unique_ptr<Engine> track(Engine* engine, auto&... more) {
  return engine != nullptr ? std::make_unique<Tracked>(*engine, more...) : nullptr;
}

}  // namespace

bool isSipAnswer(std::string_view name) {
  return std::ranges::any_of(kSipQueries, [&](const SipQuery& query) { return query.answer == name; });
}

bool takeSipAnswer(EngineHolds& holds, std::string_view name) {
  const auto awaited = std::ranges::find(holds.sip_answers, name);
  if (awaited == holds.sip_answers.end()) return false;
  holds.sip_answers.erase(awaited);
  return true;
}

TrackedEngines::TrackedEngines(const Engines& engines, TransactionTable& table)
    : pjsip_(track<TrackedUserAgent>(engines.pjsip, table)),
      sipcsta_(track<TrackedCstaTransport>(engines.sipcsta, table)),
      velmor_ostrel_(track<TrackedRestClient>(engines.velmor_ostrel)),
      dns_resolver_(track<TrackedDnsResolver>(engines.dns_resolver)),
      engines_{.pjsip = pjsip_.get(),
               .sipcsta = sipcsta_.get(),
               .velmor_ostrel = velmor_ostrel_.get(),
               .dns_resolver = dns_resolver_.get(),
               .vexlor = engines.vexlor,
               .facilities = engines.facilities} {}

}  // namespace pal
