#include "runtime/tracked_engines.hpp"

#include <algorithm>
#include <array>

namespace pal {
namespace {

// What is owed to the transaction, about to change.
EngineHolds& holdsOf(TransactionTable& table, Transaction& transaction) {
  auto& live = LiveTransaction::of(transaction);
  table.touch(live);
  return live.holds;
}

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
    auto& live = LiveTransaction::of(transaction);
    table_.touch(live);
    if (primitive == SipPrimitive::listen) live.holds.sip.listen(argument);
    if (primitive == SipPrimitive::make_call) live.holds.sip.callPlaced(code);
    if (primitive == SipPrimitive::stoplisten) live.holds.sip = {};
    table_.refileSip(live);
    if (primitive == SipPrimitive::release) {
      for (const auto& listener : table_.all()) {
        listener->holds.sip = {};
        listener->holds.sip_answers.clear();
        table_.refileSip(*listener);
      }
    }
    noteSipQuery(live.holds, primitive, code);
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
    return noteCstaRequest(holdsOf(table_, transaction), request.getName(),
                           engine_.submit(transaction, request, carrier));
  }

  void listen(Transaction& transaction, const Element& request) override {
    engine_.listen(transaction, request);
    auto& live = LiveTransaction::of(transaction);
    live.holds.csta_event_handler = concat(request.getName(), "Event");
    table_.refileCsta(live);
  }

  void stoplisten(Transaction& transaction) override {
    engine_.stoplisten(transaction);
    auto& live = LiveTransaction::of(transaction);
    live.holds.csta_event_handler.reset();
    table_.refileCsta(live);
  }

  // Without a session there is no BYE to be answered.
  int release(Transaction& transaction) override {
    if (!engine_.active()) return engine_.release(transaction);
    return noteCstaRequest(holdsOf(table_, transaction), {}, engine_.release(transaction));
  }

  void close(Transaction& transaction) override {
    engine_.close(transaction);
    for (const auto& live : table_.all()) live->holds.csta_requests.clear();
    table_.touchAll();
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
  TrackedRestClient(RestClient& engine, TransactionTable& table) : engine_(engine), table_(table) {}

  int submit(Transaction& transaction, const Element& request) override {
    const int code = engine_.submit(transaction, request);
    auto& holds = holdsOf(table_, transaction);
    if (!isWebSocketRequest(request)) return countIfSent(holds.http_requests, code);
    holds.channel = requestMethod(request) != "CLOSE" && (holds.channel || code >= 0);
    if (code >= 0 && holds.http_requests == 0) holds.channel_answer_first = holds.channel;
    return code;
  }

  void stoplisten(Transaction& transaction) override {
    engine_.stoplisten(transaction);
    auto& holds = holdsOf(table_, transaction);
    holds.channel = holds.channel_answer_first = false;
  }

  std::string restauth(const Element& identification) const override { return engine_.restauth(identification); }

  Element ssloptions(Transaction& transaction, const Element& parameters) override {
    return engine_.ssloptions(transaction, parameters);
  }

 private:
  RestClient& engine_;
  TransactionTable& table_;
};

class TrackedDnsResolver final : public DnsResolver {
 public:
  TrackedDnsResolver(DnsResolver& engine, TransactionTable& table) : engine_(engine), table_(table) {}

  int submit(Transaction& transaction, const Element& request) override {
    return countIfSent(holdsOf(table_, transaction).dns_requests, engine_.submit(transaction, request));
  }

  int addServer(Transaction& transaction, const Element& server) override {
    return engine_.addServer(transaction, server);
  }

 private:
  DnsResolver& engine_;
  TransactionTable& table_;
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
      velmor_ostrel_(track<TrackedRestClient>(engines.velmor_ostrel, table)),
      dns_resolver_(track<TrackedDnsResolver>(engines.dns_resolver, table)),
      engines_{.pjsip = pjsip_.get(),
               .sipcsta = sipcsta_.get(),
               .velmor_ostrel = velmor_ostrel_.get(),
               .dns_resolver = dns_resolver_.get(),
               .vexlor = engines.vexlor,
               .facilities = engines.facilities} {}

}  // namespace pal
