#include "pal/host/gateway.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <unordered_map>

#include "host/lookup_check.hpp"
#include "host/sip_listening.hpp"
#include "pal/host/host.hpp"
#include "pal/host/stopping.hpp"

namespace pal {
namespace {

// In the order of the enumerations.
constexpr auto kEngineNames =
    std::to_array<std::string_view>({"pjsip", "sipcsta", "velmor_ostrel", "dns_resolver", "vexlor"});
constexpr auto kRestEntryNames = std::to_array<std::string_view>(
    {"on_response", "on_event", "on_set_cookie", "on_alt_server", "HttpErrorResponse", "Fault"});

// The primitives, requests and frames that only end what a transaction began.
constexpr auto kEndingPrimitives = std::to_array<SipPrimitive>(
    {SipPrimitive::release, SipPrimitive::stoplisten, SipPrimitive::hangup, SipPrimitive::unsubscribe});
constexpr auto kEndingServices = std::to_array<std::string_view>({"MonitorStop", "ClearConnection"});
constexpr std::string_view kClose = "CLOSE";

struct SipQuery {
  SipPrimitive primitive;
  std::string_view answer;
  bool (*accepted)(int code);
};

constexpr bool taken(int code) { return code >= 0; }
constexpr bool inProgress(int code) { return code == 115; }

// The primitives that the user agent answers through the transaction, rather than by an event. Their answers do not
// hold a transaction: its timer does.
constexpr auto kSipQueries = std::to_array<SipQuery>({
    {.primitive = SipPrimitive::get_audio, .answer = "getDeviceAudioResponse", .accepted = taken},
    {.primitive = SipPrimitive::get_video, .answer = "getDeviceVideoResponse", .accepted = taken},
    {.primitive = SipPrimitive::reinvite, .answer = "transmitVideoResponse", .accepted = inProgress},
});

bool isSipQueryAnswer(std::string_view name) {
  return std::ranges::any_of(kSipQueries, [&](const SipQuery& query) { return query.answer == name; });
}

// What the CSTA session tells of itself, rather than of a service, also reaches a transaction that only listens.
constexpr auto kCstaSessionNews =
    std::to_array<std::string_view>({"SIPErrorResponse", "SIPEmptyResponse", "TransportDisconnected"});
constexpr std::string_view kServiceAnswer = "Response";
// The identity of a release: its answer is the SIP answer to a BYE.
constexpr std::string_view kBye = "BYE";
// The identity of a request on a channel. The server answers each one, the opening and every one sent again; a control
// frame, such as a PING, awaits nothing.
constexpr std::string_view kChannelRequest = "channel";
constexpr std::string_view kRequestFrame = "TEXT";

// One request that awaits its answer.
struct OpenRequest {
  Engine engine;
  std::string identity;  ///< The CSTA service, the user agent's answer, the DNS type and name, or the channel.
  std::uint64_t sent;    ///< Across all engines, so that "awaited longest" can be told.
  bool holds = true;
  Handler on_response = nullptr;
  Handler on_http_error = nullptr;
};

// The record of one transaction.
struct Traffic {
  std::uint64_t serial = 0;
  std::vector<OpenRequest> open;
  SipListening sip;
  SipListening::Keys sip_filed;
  Text csta_handler;
  CstaInterest csta_interest;
  CstaInterest csta_filed;
  bool channel = false;
  bool serves_others = false;
  bool changed = false;
  bool indexed = false;
  bool csta_filed_as_listener = false;
};

using Listeners = std::map<std::uint64_t, Transaction*>;

// How many texts of one length the listeners that take URIs containing them are filed under, by their first character,
// so that a part of a URI that begins with no such character is passed over without a look-up.
struct PartsOfALength {
  int filed = 0;
  std::array<int, 256> first_characters{};

  bool mayBegin(char c) const { return first_characters.at(static_cast<unsigned char>(c)) > 0; }
};

void file(Listeners& listeners, std::uint64_t serial, Transaction* transaction, bool add) {
  if (add) {
    listeners.emplace(serial, transaction);
  } else {
    listeners.erase(serial);
  }
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// Listeners by a text that an event names: a call id, a monitor's reference, a subscribed URI.
using ListenersByText = std::unordered_map<std::string, Listeners, TextHash, std::equal_to<>>;

template <class Index, class Key>
void fileUnder(Index& index, const Key& key, std::uint64_t serial, Transaction* transaction, bool add) {
  if (add) {
    index[key].emplace(serial, transaction);
    return;
  }
  const auto bucket = index.find(key);
  if (bucket == index.end()) return;
  bucket->second.erase(serial);
  if (bucket->second.empty()) index.erase(bucket);
}

// Keeps the earlier of the two that comes after `serial`.
void earliestAfter(const Listeners& listeners, std::uint64_t serial, Transaction*& earliest,
                   std::uint64_t& earliest_serial) {
  const auto next = listeners.upper_bound(serial);
  if (next != listeners.end() && (earliest == nullptr || next->first < earliest_serial)) {
    earliest = next->second;
    earliest_serial = next->first;
  }
}

template <class Index, class Key>
void earliestUnder(const Index& index, const Key& key, std::uint64_t serial, Transaction*& earliest,
                   std::uint64_t& earliest_serial) {
  const auto bucket = index.find(key);
  if (bucket != index.end()) earliestAfter(bucket->second, serial, earliest, earliest_serial);
}

// A look-up is known by its type and name. One without a type asks for addresses, which an answer may call "A".
std::string dnsIdentity(const Element& request) {
  return concat(request.getChildText("type").value_or(""), ' ', request.getChildText("name").value_or(""));
}

bool answersLookUp(std::string_view identity, const Element& answer) {
  const auto type = before(identity, " ");
  const auto name = after(identity, " ").value_or("");
  const auto answered_type = answer.getChildText("type").value_or("");
  const bool address = type.empty() && answered_type != "NAPTR" && answered_type != "SRV";
  return equalsIgnoreCase(answer.getChildText("name").value_or(""), name) &&
         (address || equalsIgnoreCase(answered_type, type));
}

bool isServiceAnswer(std::string_view name) {
  return name.ends_with(kServiceAnswer) && std::ranges::count(kCstaSessionNews, name) == 0;
}

// A SIP answer says which request it answers by the method in its CSeq line, "2 BYE": a BYE is a release, and any
// other method carries a service. Without one it does not say.
std::string answeredMethod(const Element& answer) {
  const auto cseq = trim(answer.getChild("CSeq").textView());
  return std::string(trim(after(cseq, " ").value_or(cseq)));
}

}  // namespace

std::string_view nameOf(Engine engine) { return kEngineNames.at(static_cast<std::size_t>(engine)); }

bool CstaInterest::takes(const Element& event) const {
  if (monitor) {
    const auto named = event.getChild("monitorCrossRefID");
    return !named || named.textView() == *monitor;
  }
  if (call) {
    return std::ranges::any_of(event.children(), [&](const Element& part) {
      const auto named = part.getChild("callID");
      return named && named.textView() == *call;
    });
  }
  return true;
}
std::string_view nameOf(RestEntry entry) { return kRestEntryNames.at(static_cast<std::size_t>(entry)); }

struct Gateway::Index {
  std::uint64_t begun = 0;
  std::uint64_t sent = 0;
  std::vector<Transaction*> changed;
  Listeners recorded;  ///< Every transaction with a record, by serial.
  Listeners sip_account;
  Listeners sip_notifications;
  // Of those, the ones that take the notifications of a URI, by the URI, and those that take the URIs that contain a
  // text, by the text, with how many are filed under a text of each length.
  ListenersByText sip_by_uri;
  ListenersByText sip_by_part;
  std::map<std::size_t, PartsOfALength> sip_part_lengths;
  Listeners sip_transfers;
  ListenersByText sip_by_call_id;
  std::map<std::int64_t, Listeners, std::less<>> sip_by_index;
  // The CSTA listeners: those that name nothing, the monitors (for events of no monitor), and by what they name.
  Listeners csta_every;
  Listeners csta_monitors;
  ListenersByText csta_by_monitor;
  ListenersByText csta_by_call;

  Traffic& traffic(Transaction& transaction) {
    auto& record = transaction.fields<Traffic>();
    if (record.serial == 0) record.serial = ++begun;
    if (!std::exchange(record.indexed, true)) recorded.emplace(record.serial, &transaction);
    return record;
  }

  void change(Transaction& transaction, Traffic& record) {
    if (!std::exchange(record.changed, true)) changed.push_back(&transaction);
  }

  void fileSip(Transaction& transaction, const Traffic& record, const SipListening::Keys& keys, bool add) {
    if (keys.account) file(sip_account, record.serial, &transaction, add);
    if (keys.notifications) file(sip_notifications, record.serial, &transaction, add);
    if (keys.transfer) file(sip_transfers, record.serial, &transaction, add);
    for (const auto& call_id : keys.call_ids) fileUnder(sip_by_call_id, call_id, record.serial, &transaction, add);
    for (const auto index : keys.indices) fileUnder(sip_by_index, index, record.serial, &transaction, add);
  }

  void refileSip(Transaction& transaction, Traffic& record) {
    auto keys = record.sip.keys();
    if (keys == record.sip_filed) return;
    const bool notified = record.sip_filed.notifications;
    fileSip(transaction, record, record.sip_filed, false);
    fileSip(transaction, record, keys, true);
    record.sip_filed = std::move(keys);
    if (notified != record.sip_filed.notifications) fileHolds(transaction, record, !notified);
    change(transaction, record);
  }

  // Files what the subscriber's handler declared it takes, or takes it out.
  void fileHolds(Transaction& transaction, const Traffic& record, bool add) {
    for (const auto& [held, holds] : record.sip.holds()) fileHeld(transaction, record, held.first, held.second, add);
  }

  void fileHeld(Transaction& transaction, const Traffic& record, UriRule rule, const std::string& text, bool add) {
    if (rule == UriRule::Equals) {
      fileUnder(sip_by_uri, text, record.serial, &transaction, add);
      return;
    }
    fileUnder(sip_by_part, text, record.serial, &transaction, add);
    auto& parts = sip_part_lengths[text.size()];
    const int change = add ? 1 : -1;
    parts.filed += change;
    if (!text.empty()) parts.first_characters.at(static_cast<unsigned char>(text.front())) += change;
    if (parts.filed == 0) sip_part_lengths.erase(text.size());
  }

  // Those that take a URI that contains a text are under each part of the URI as long as such a text.
  void earliestUnderParts(std::string_view uri, std::uint64_t serial, Transaction*& earliest, std::uint64_t& at) const {
    for (const auto& [length, parts] : sip_part_lengths) {
      if (length > uri.size()) break;
      if (length == 0) earliestUnder(sip_by_part, std::string_view(), serial, earliest, at);
      for (std::size_t offset = 0; length > 0 && offset + length <= uri.size(); ++offset) {
        if (parts.mayBegin(uri[offset])) earliestUnder(sip_by_part, uri.substr(offset, length), serial, earliest, at);
      }
    }
  }

  void fileCsta(Transaction& transaction, const Traffic& record, const CstaInterest& interest, bool add) {
    const auto serial = record.serial;
    if (interest.monitor) {
      file(csta_monitors, serial, &transaction, add);
      fileUnder(csta_by_monitor, *interest.monitor, serial, &transaction, add);
    } else if (interest.call) {
      fileUnder(csta_by_call, *interest.call, serial, &transaction, add);
    } else {
      file(csta_every, serial, &transaction, add);
    }
  }

  void refileCsta(Transaction& transaction, Traffic& record) {
    if (record.csta_filed_as_listener) fileCsta(transaction, record, record.csta_filed, false);
    record.csta_filed_as_listener = record.csta_handler.has_value();
    record.csta_filed = record.csta_interest;
    if (record.csta_filed_as_listener) fileCsta(transaction, record, record.csta_filed, true);
    change(transaction, record);
  }

  // What CstaInterest::takes accepts is filed under one of these: a part of the event that names a call, its monitor,
  // or nothing.
  Transaction* nextCstaCandidate(const Element& event, std::uint64_t serial) const {
    Transaction* earliest = nullptr;
    std::uint64_t at = 0;
    earliestAfter(csta_every, serial, earliest, at);
    if (const auto monitor = event.getChild("monitorCrossRefID")) {
      earliestUnder(csta_by_monitor, monitor.textView(), serial, earliest, at);
    } else {
      earliestAfter(csta_monitors, serial, earliest, at);
    }
    for (const auto& part : event.children()) {
      if (const auto call = part.getChild("callID")) earliestUnder(csta_by_call, call.textView(), serial, earliest, at);
    }
    return earliest;
  }

  Transaction* scanCsta(const Element& event, std::uint64_t serial) const;
  Transaction* scanSip(const SipEventAddress& event, std::uint64_t serial) const;

  void open(Transaction& transaction, OpenRequest request) {
    auto& record = traffic(transaction);
    request.sent = ++sent;
    record.open.push_back(std::move(request));
    change(transaction, record);
  }

  // The oldest open request that the predicate accepts; its end when there is none.
  static auto oldest(Traffic& record, const auto& accepts) { return std::ranges::find_if(record.open, accepts); }

  void settle(Transaction& transaction, Traffic& record, std::vector<OpenRequest>::iterator request) {
    record.open.erase(request);
    change(transaction, record);
  }

  static bool isChannelRequest(const OpenRequest& open) {
    return open.engine == Engine::velmor_ostrel && open.identity == kChannelRequest;
  }

  // What went out on a channel that has ended awaits nothing any more.
  static void dropChannel(Traffic& record) {
    record.channel = false;
    std::erase_if(record.open, isChannelRequest);
  }

  // What SipListening::takes accepts of this event is filed under one of these.
  Transaction* nextSipCandidate(const SipEventAddress& event, std::uint64_t serial) const {
    Transaction* earliest = nullptr;
    std::uint64_t at = 0;
    switch (event.kind) {
      case SipEventAddress::Kind::Notification:
        if (event.uri) {
          earliestUnder(sip_by_uri, *event.uri, serial, earliest, at);
          earliestUnderParts(*event.uri, serial, earliest, at);
        } else {
          earliestAfter(sip_notifications, serial, earliest, at);
        }
        break;
      case SipEventAddress::Kind::Account: earliestAfter(sip_account, serial, earliest, at); break;
      case SipEventAddress::Kind::TransferStatus:
        // A transfer that names its call concerns only the transactions that follow that call.
        if (event.call_id) {
          earliestUnder(sip_by_call_id, *event.call_id, serial, earliest, at);
          if (event.replaced_call_id) earliestUnder(sip_by_call_id, *event.replaced_call_id, serial, earliest, at);
          if (event.index) earliestUnder(sip_by_index, *event.index, serial, earliest, at);
        } else {
          earliestAfter(sip_transfers, serial, earliest, at);
        }
        break;
      case SipEventAddress::Kind::Call:
        earliestAfter(sip_account, serial, earliest, at);
        if (event.call_id) earliestUnder(sip_by_call_id, *event.call_id, serial, earliest, at);
        if (event.replaced_call_id) earliestUnder(sip_by_call_id, *event.replaced_call_id, serial, earliest, at);
        if (event.index) earliestUnder(sip_by_index, *event.index, serial, earliest, at);
        break;
    }
    return earliest;
  }
};

namespace {

const Traffic* recordOf(const Transaction& transaction) { return transaction.find<Traffic>(); }

std::uint64_t serialOf(const Transaction* transaction) {
  const auto* record = transaction != nullptr ? recordOf(*transaction) : nullptr;
  return record != nullptr ? record->serial : 0;
}

}  // namespace

Gateway::Gateway(Host& host, const Engines& engines)
    : host_(host), engines_(engines), index_(std::make_unique<Index>()) {}

Gateway::~Gateway() = default;

bool Gateway::has(Engine engine) const {
  switch (engine) {
    case Engine::pjsip: return engines_.pjsip != nullptr;
    case Engine::sipcsta: return engines_.sipcsta != nullptr;
    case Engine::velmor_ostrel: return engines_.velmor_ostrel != nullptr;
    case Engine::dns_resolver: return engines_.dns_resolver != nullptr;
    case Engine::vexlor: return engines_.vexlor != nullptr;
  }
  return false;
}

bool Gateway::offers(SipPrimitive primitive) const { return engines_.offers(primitive); }
bool Gateway::offers(HandoverPrimitive primitive) const { return engines_.offers(primitive); }
bool Gateway::sipActive() const { return engines_.pjsip != nullptr && engines_.pjsip->active(); }
bool Gateway::cstaActive() const { return engines_.sipcsta != nullptr && engines_.sipcsta->active(); }

std::string Gateway::strerror(int code) const {
  return offers(SipPrimitive::strerror) ? engines_.pjsip->strerror(code) : std::string();
}

std::string Gateway::restauth(const Element& identification) const {
  return engines_.velmor_ostrel != nullptr ? engines_.velmor_ostrel->restauth(identification) : std::string();
}

Element Gateway::ssloptions(Transaction& transaction, const Element& parameters) const {
  return engines_.velmor_ostrel != nullptr ? engines_.velmor_ostrel->ssloptions(transaction, parameters) : Element();
}

Element Gateway::handoverParameter() const {
  return engines_.vexlor != nullptr ? engines_.vexlor->newParameter() : Element();
}

Text Gateway::resolve(std::string_view host_name) const {
  return engines_.facilities != nullptr ? engines_.facilities->resolve(host_name) : std::nullopt;
}

Text Gateway::urlEncode(std::string_view text) const {
  return engines_.facilities != nullptr ? engines_.facilities->url_encode(text) : std::nullopt;
}

bool Gateway::encodesUrls() const { return engines_.facilities != nullptr; }

int Gateway::logReload(Transaction& transaction, std::string_view path) const {
  return engines_.facilities != nullptr ? engines_.facilities->log_reload(transaction, path) : 0;
}

void Gateway::delayRequestsAfter(Transaction& transaction, Instant expiry) const {
  if (engines_.facilities != nullptr) engines_.facilities->delayRequestsAfter(transaction, expiry);
}

bool Gateway::ends(SipPrimitive primitive, const Element& argument) {
  // A registration that is not renewed is the unregistration that ends a monitor's.
  if (primitive == SipPrimitive::register_) return argument.getChildText("renew") == booleanText(false);
  return std::ranges::count(kEndingPrimitives, primitive) > 0;
}

bool Gateway::endsCsta(std::string_view service) { return std::ranges::count(kEndingServices, service) > 0; }

bool Gateway::endsRest(const Element& request) {
  return isWebSocketRequest(request) && requestMethod(request) == kClose;
}

bool Gateway::maySend(const Transaction& transaction, std::string_view request, bool ends) const {
  if (ends || !isStopped(transaction)) return true;
  const auto* record = recordOf(transaction);
  if (record != nullptr && record->serves_others) return true;
  if (host_.logs(LogLevel::Debug)) {
    host_.log(LogLevel::Debug,
              concat(request, " of ", transaction.method, " ", transaction.ID, " not sent: cancelled"));
  }
  return false;
}

void Gateway::setServesOthers(Transaction& transaction, bool serves_others) {
  index_->traffic(transaction).serves_others = serves_others;
}

int Gateway::perform(Transaction& transaction, SipPrimitive primitive, const Element& argument) {
  if (engines_.pjsip == nullptr) return kNoEngine;
  if (!maySend(transaction, nameOf(primitive), ends(primitive, argument))) return kCancelled;
  const int code = engines_.pjsip->perform(primitive, transaction, argument);
  auto& index = *index_;
  auto& record = index.traffic(transaction);
  if (primitive == SipPrimitive::listen) record.sip.listen(argument);
  if (primitive == SipPrimitive::make_call) record.sip.callPlaced(code);
  if (primitive == SipPrimitive::stoplisten) record.sip.stop();
  index.refileSip(transaction, record);
  if (primitive == SipPrimitive::release) {
    // Releasing the user agent ends all listening on it, and all that its queries await.
    for (const auto& [serial, listener] : index.recorded) {
      auto& listening = index.traffic(*listener);
      listening.sip.stop();
      std::erase_if(listening.open, [](const OpenRequest& open) { return open.engine == Engine::pjsip; });
      index.refileSip(*listener, listening);
      index.change(*listener, listening);
    }
  }
  for (const auto& query : kSipQueries) {
    if (query.primitive == primitive && query.accepted(code)) {
      index.open(transaction, {.engine = Engine::pjsip, .identity = std::string(query.answer), .holds = false});
    }
  }
  return code;
}

int Gateway::perform(Transaction& transaction, HandoverPrimitive primitive, const Element& argument) {
  if (!offers(primitive)) return kNoEngine;
  if (!maySend(transaction, nameOf(primitive), false)) return kCancelled;
  return engines_.vexlor->perform(primitive, transaction, argument);
}

int Gateway::submitCsta(Transaction& transaction, const Element& request, CstaTransport::Carrier carrier) {
  if (engines_.sipcsta == nullptr) return kNoEngine;
  const auto service = request.getName();
  if (!maySend(transaction, service, endsCsta(service))) return kCancelled;
  const int code = engines_.sipcsta->submit(transaction, request, carrier);
  if (code >= 0) index_->open(transaction, {.engine = Engine::sipcsta, .identity = std::string(service)});
  return code;
}

int Gateway::listenCsta(Transaction& transaction, const Element& request) {
  if (engines_.sipcsta == nullptr) return kNoEngine;
  if (!maySend(transaction, request.getName(), false)) return kCancelled;
  engines_.sipcsta->listen(transaction, request);
  auto& record = index_->traffic(transaction);
  record.csta_handler = concat(request.getName(), "Event");
  index_->refileCsta(transaction, record);
  return 0;
}

void Gateway::followCsta(Transaction& transaction, const CstaInterest& interest) {
  auto& record = index_->traffic(transaction);
  if (record.csta_interest == interest) return;
  record.csta_interest = interest;
  if (record.csta_handler) index_->refileCsta(transaction, record);
}

void Gateway::stoplistenCsta(Transaction& transaction) {
  if (engines_.sipcsta == nullptr) return;
  engines_.sipcsta->stoplisten(transaction);
  auto& record = index_->traffic(transaction);
  record.csta_handler.reset();
  index_->refileCsta(transaction, record);
}

// Without a session there is no BYE to be answered.
int Gateway::releaseCsta(Transaction& transaction) {
  if (engines_.sipcsta == nullptr) return kNoEngine;
  const bool open = engines_.sipcsta->active();
  const int code = engines_.sipcsta->release(transaction);
  if (open && code >= 0) index_->open(transaction, {.engine = Engine::sipcsta, .identity = std::string(kBye)});
  return code;
}

// Closing the session drops its unanswered requests, the BYE's too.
void Gateway::closeCsta(Transaction& transaction) {
  if (engines_.sipcsta == nullptr) return;
  engines_.sipcsta->close(transaction);
  auto& index = *index_;
  for (const auto& [serial, recorded] : index.recorded) {
    auto& record = index.traffic(*recorded);
    if (std::erase_if(record.open, [](const OpenRequest& open) { return open.engine == Engine::sipcsta; }) > 0) {
      index.change(*recorded, record);
    }
  }
}

int Gateway::checkCstaNetwork(Transaction& transaction, const Element& parameters) {
  if (engines_.sipcsta == nullptr) return kNoEngine;
  if (!maySend(transaction, "check_network", false)) return kCancelled;
  return engines_.sipcsta->check_network(transaction, parameters);
}

int Gateway::submitRest(Transaction& transaction, const Element& request) {
  if (engines_.velmor_ostrel == nullptr) return kNoEngine;
  if (!maySend(transaction, "request", endsRest(request))) return kCancelled;
  const int code = engines_.velmor_ostrel->submit(transaction, request);
  auto& index = *index_;
  auto& record = index.traffic(transaction);
  if (!isWebSocketRequest(request)) {
    if (code >= 0) {
      index.open(transaction, {.engine = Engine::velmor_ostrel,
                               .on_response = transaction.on_response,
                               .on_http_error = transaction.on_http_error});
    }
    return code;
  }
  if (endsRest(request)) {
    Index::dropChannel(record);
  } else if (code >= 0) {
    record.channel = true;
    if (requestMethod(request) == kRequestFrame) {
      index.open(transaction, {.engine = Engine::velmor_ostrel, .identity = std::string(kChannelRequest)});
    }
  }
  index.change(transaction, record);
  return code;
}

void Gateway::stoplistenRest(Transaction& transaction) {
  if (engines_.velmor_ostrel == nullptr) return;
  engines_.velmor_ostrel->stoplisten(transaction);
  auto& record = index_->traffic(transaction);
  Index::dropChannel(record);
  index_->change(transaction, record);
}

int Gateway::lookUp(Transaction& transaction, const Element& request) {
  if (engines_.dns_resolver == nullptr) return kNoEngine;
  if (!maySend(transaction, "look-up", false)) return kCancelled;
  const int code = engines_.dns_resolver->submit(transaction, request);
  if (code >= 0) index_->open(transaction, {.engine = Engine::dns_resolver, .identity = dnsIdentity(request)});
  return code;
}

int Gateway::addDnsServer(Transaction& transaction, const Element& server) {
  if (engines_.dns_resolver == nullptr) return kNoEngine;
  if (!maySend(transaction, "addServer", false)) return kCancelled;
  return engines_.dns_resolver->addServer(transaction, server);
}

bool Gateway::takeSipAnswer(Transaction& transaction, std::string_view name) {
  if (!isSipQueryAnswer(name)) return true;
  auto& record = index_->traffic(transaction);
  const auto query = Index::oldest(
      record, [&](const OpenRequest& open) { return open.engine == Engine::pjsip && open.identity == name; });
  if (query == record.open.end()) return false;
  index_->settle(transaction, record, query);
  return true;
}

// A service's answer settles the oldest open request of that service, and no request of another. The session's SIP
// answer to a BYE settles the release; an error code, or a SIP answer to another method, the oldest open service
// request; a SIP answer that names no method, the oldest open request.
bool Gateway::takeCstaAnswer(Transaction& transaction, const Element& answer) {
  auto& record = index_->traffic(transaction);
  const auto name = answer.getName();
  const auto csta = [](const OpenRequest& open) { return open.engine == Engine::sipcsta; };
  auto request = record.open.end();
  if (isServiceAnswer(name)) {
    const auto service = name.substr(0, name.size() - kServiceAnswer.size());
    request = Index::oldest(record, [&](const OpenRequest& open) { return csta(open) && open.identity == service; });
  } else if (const auto method = answeredMethod(answer); method == kBye) {
    request = Index::oldest(record, [&](const OpenRequest& open) { return csta(open) && open.identity == kBye; });
  } else if (!method.empty() || std::ranges::count(kCstaSessionNews, name) == 0) {
    request = Index::oldest(record, [&](const OpenRequest& open) { return csta(open) && open.identity != kBye; });
  } else {
    request = Index::oldest(record, csta);
  }
  if (request != record.open.end()) {
    index_->settle(transaction, record, request);
    return true;
  }
  return std::ranges::count(kCstaSessionNews, name) > 0 && record.csta_handler.has_value();
}

RestDelivery Gateway::takeRestEntry(Transaction& transaction, RestEntry entry, const Element& element,
                                    RestOrigin origin) {
  auto& record = index_->traffic(transaction);
  const auto rest = [](const OpenRequest& open) { return open.engine == Engine::velmor_ostrel; };
  const auto http = [&](const OpenRequest& open) { return rest(open) && !Index::isChannelRequest(open); };
  if (entry == RestEntry::on_event) return {.awaited = record.channel, .origin = RestOrigin::Channel};

  auto request = record.open.end();
  switch (origin) {
    case RestOrigin::Request: request = Index::oldest(record, http); break;
    case RestOrigin::Channel: request = Index::oldest(record, Index::isChannelRequest); break;
    case RestOrigin::Unknown: request = Index::oldest(record, rest); break;
  }
  const bool failed = entry == RestEntry::HttpErrorResponse || entry == RestEntry::Fault;
  if (request == record.open.end()) {
    // A channel that awaits no answer may still break.
    const bool breaks = failed && record.channel && origin != RestOrigin::Request;
    if (breaks) record.channel = false;
    index_->change(transaction, record);
    return {.awaited = breaks, .origin = RestOrigin::Channel};
  }

  const bool on_channel = Index::isChannelRequest(*request);
  RestDelivery delivery{.awaited = true, .origin = on_channel ? RestOrigin::Channel : RestOrigin::Request};
  if (!on_channel && std::ranges::count_if(record.open, http) > 1) {
    delivery.on_response = request->on_response;
    delivery.on_http_error = request->on_http_error;
  }
  const bool answered = entry == RestEntry::on_response && element.getChild("resultCode").textView() != "PARTIAL";
  if (failed && on_channel) {
    // A broken channel answers none of the requests that went out on it.
    Index::dropChannel(record);
    index_->change(transaction, record);
  } else if (failed || answered) {
    index_->settle(transaction, record, request);
  }
  return delivery;
}

// A look-up's answer names what was looked up, so a copy, or the answer to another look-up, is told apart.
bool Gateway::takeDnsAnswer(Transaction& transaction, const Element& answer) {
  auto& record = index_->traffic(transaction);
  const bool named = answer.hasChild("name");
  const auto request = Index::oldest(record, [&](const OpenRequest& open) {
    return open.engine == Engine::dns_resolver && (!named || answersLookUp(open.identity, answer));
  });
  if (request == record.open.end()) return false;
  index_->settle(transaction, record, request);
  return true;
}

std::vector<Transaction*> Gateway::loseCstaSession() {
  std::vector<Transaction*> receivers;
  auto& index = *index_;
  for (const auto& [serial, recorded] : index.recorded) {
    auto& record = index.traffic(*recorded);
    const bool waited =
        std::erase_if(record.open, [](const OpenRequest& open) { return open.engine == Engine::sipcsta; }) > 0;
    if (waited) index.change(*recorded, record);
    if (waited || record.csta_handler) receivers.push_back(recorded);
  }
  return receivers;
}

void Gateway::followNotifications(Transaction& transaction, UriRule rule, std::string_view text, bool held) {
  auto& index = *index_;
  auto& record = index.traffic(transaction);
  if (!record.sip.hold(rule, text, held) || !record.sip_filed.notifications) return;
  index.fileHeld(transaction, record, rule, std::string(text), held);
}

bool Gateway::takesNotification(const Transaction& transaction, std::string_view uri) {
  const auto* record = recordOf(transaction);
  return record != nullptr && record->sip.takesUri(uri);
}

// A candidate that refuses the event does not keep it from the later ones.
Transaction* Gateway::nextSipReceiver(const Element& event, const Transaction* after) {
  const SipEventAddress address(event);
  auto& index = *index_;
  auto* next = index.nextSipCandidate(address, serialOf(after));
  while (next != nullptr && !recordOf(*next)->sip.takes(address)) {
    next = index.nextSipCandidate(address, serialOf(next));
  }
  if constexpr (kCheckLookups) {
    checkLookup("SIP receiver", next, index.scanSip(address, serialOf(after)),
                concat(event.getName(), " after ", after != nullptr ? after->ID : "the start"));
  }
  if (next == nullptr) return nullptr;
  auto& record = index.traffic(*next);
  record.sip.note(address);
  index.refileSip(*next, record);
  return next;
}

// Every listener after `after`, in the order of beginnings, through its own test.
Transaction* Gateway::Index::scanCsta(const Element& event, std::uint64_t serial) const {
  for (auto next = recorded.upper_bound(serial); next != recorded.end(); ++next) {
    const auto& record = *recordOf(*next->second);
    if (record.csta_handler && record.csta_interest.takes(event)) return next->second;
  }
  return nullptr;
}

Transaction* Gateway::Index::scanSip(const SipEventAddress& event, std::uint64_t serial) const {
  for (auto next = recorded.upper_bound(serial); next != recorded.end(); ++next) {
    if (recordOf(*next->second)->sip.takes(event)) return next->second;
  }
  return nullptr;
}

Transaction* Gateway::nextCstaReceiver(const Element& event, const Transaction* after, std::string& handler) {
  auto* next = index_->nextCstaCandidate(event, serialOf(after));
  if constexpr (kCheckLookups) {
    const auto* scanned = index_->scanCsta(event, serialOf(after));
    checkLookup("CSTA receiver", next, scanned,
                concat(event.getName(), " after ", after != nullptr ? after->ID : "the start"));
  }
  if (next != nullptr) handler = *recordOf(*next)->csta_handler;
  return next;
}

void Gateway::begin(Transaction& transaction) { index_->traffic(transaction); }

bool Gateway::holds(const Transaction& transaction) {
  const auto* record = recordOf(transaction);
  if (record == nullptr) return false;
  return record->sip.any() || record->csta_handler || record->channel ||
         std::ranges::any_of(record->open, &OpenRequest::holds);
}

bool Gateway::awaits(const Transaction& transaction, Engine engine) {
  const auto* record = recordOf(transaction);
  return record != nullptr &&
         std::ranges::any_of(record->open, [&](const OpenRequest& open) { return open.engine == engine; });
}

bool Gateway::listens(const Transaction& transaction) {
  const auto* record = recordOf(transaction);
  return record != nullptr && (record->sip.any() || record->csta_handler || record->channel);
}

bool Gateway::listens(const Transaction& transaction, Engine engine) {
  const auto* record = recordOf(transaction);
  if (record == nullptr) return false;
  switch (engine) {
    case Engine::pjsip: return record->sip.any();
    case Engine::sipcsta: return record->csta_handler.has_value();
    case Engine::velmor_ostrel: return record->channel;
    case Engine::dns_resolver:
    case Engine::vexlor: return false;
  }
  return false;
}

bool Gateway::awaitsCstaService(const Transaction& transaction) {
  const auto* record = recordOf(transaction);
  return record != nullptr && std::ranges::any_of(record->open, [](const OpenRequest& open) {
           return open.engine == Engine::sipcsta && open.identity != kBye;
         });
}

void Gateway::stopListening(Transaction& transaction) {
  const auto* record = recordOf(transaction);
  if (record == nullptr) return;
  if (record->sip.any() && engines_.pjsip != nullptr) perform(transaction, SipPrimitive::stoplisten);
  if (record->csta_handler) stoplistenCsta(transaction);
  if (record->channel) stoplistenRest(transaction);
}

void Gateway::forget(Transaction& transaction) {
  auto* record = transaction.find<Traffic>();
  if (record == nullptr) return;
  auto& index = *index_;
  index.fileSip(transaction, *record, record->sip_filed, false);
  if (record->sip_filed.notifications) index.fileHolds(transaction, *record, false);
  if (record->csta_filed_as_listener) index.fileCsta(transaction, *record, record->csta_filed, false);
  index.recorded.erase(record->serial);
  std::erase(index.changed, &transaction);
  *record = {};
}

std::vector<Transaction*> Gateway::takeChanged() {
  auto changed = std::exchange(index_->changed, {});
  for (auto* transaction : changed) transaction->fields<Traffic>().changed = false;
  return changed;
}

}  // namespace pal
