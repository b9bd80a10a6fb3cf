// The one door between the layer and the host's engines, and the only holder of their pointers.
//
// Every request goes out through it, and it records for each transaction what went out, which answer each request
// awaits, and what the transaction listens for. The rules that every operation must keep read that one record:
//
// - the cancel rule: a stopped transaction sends only what ends what it began (see `ends`), or what a channel that
//   others share needs;
// - answers: an answer is taken by the request that it answers, by its identity; one that does not say where it comes
//   from goes to the request of its kind that has awaited longest; a copy, or one that nobody awaits, is dropped;
// - events: each goes to the transactions that listen for what it names, in the order in which they began;
// - a transaction's life: it is held while it awaits an answer or listens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pal/host/engines.hpp"

namespace pal {

class Host;

/// What the gateway returns for a request that it holds back from a stopped transaction.
inline constexpr int kCancelled = -125;

/// The engines by the names of their stacks' tables.
enum class Engine : std::uint8_t { pjsip, sipcsta, velmor_ostrel, dns_resolver, vexlor };

std::string_view nameOf(Engine engine);

/// What a REST answer or error belongs to. Unknown: what has awaited an answer longest.
enum class RestOrigin : std::uint8_t { Unknown, Request, Channel };

/// What the HTTP and websocket client has to tell.
enum class RestEntry : std::uint8_t {
  on_response,        ///< The JSON answer to a request, or the acceptance of a channel request.
  on_event,           ///< A JSON message of a channel.
  on_set_cookie,      ///< One child `cookie` for each Set-Cookie value. It comes before the answer.
  on_alt_server,      ///< The host name that the client has switched to, as the text. It comes before the answer.
  HttpErrorResponse,  ///< A failed request or a broken channel: `status`, or `result`, or the raw head as the text.
  Fault,              ///< The client could not deal with the request at all.
};

std::string_view nameOf(RestEntry entry);

/// What the record says of a REST entry that a transaction was given.
struct RestDelivery {
  bool awaited = false;
  RestOrigin origin = RestOrigin::Request;
  /// The continuations that the transaction had when the answered request went out, when they differ from its slots
  /// because another request went out since.
  Handler on_response = nullptr;
  Handler on_http_error = nullptr;
};

/// What a CSTA listener takes of the session's events, as its stack knows it. A listener that names nothing takes
/// every event, and its own handler decides.
struct CstaInterest {
  /// A device monitor's cross reference: it takes the events that name it, and those that name no monitor.
  Text monitor;
  /// A call's id: the listener takes the events of which a part names the call.
  Text call;

  /// Whether the listener takes the event. The gateway's index files the listener by the same declaration.
  bool takes(const Element& event) const;

  bool operator==(const CstaInterest&) const = default;
};

/// How a subscriber picks the notifications that it takes by the URI of their subscription.
enum class UriRule : std::uint8_t {
  Equals,    ///< The URI is the text.
  Contains,  ///< The URI contains the text anywhere.
};

class Gateway {
 public:
  Gateway(Host& host, const Engines& engines);
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;
  ~Gateway();

  // What the host offers.
  bool has(Engine engine) const;
  bool offers(SipPrimitive primitive) const;
  bool offers(HandoverPrimitive primitive) const;
  bool sipActive() const;
  bool cstaActive() const;
  std::string strerror(int code) const;
  std::string restauth(const Element& identification) const;
  Element ssloptions(Transaction& transaction, const Element& parameters) const;
  Element handoverParameter() const;

  // The host's small facilities.
  Text resolve(std::string_view host_name) const;
  Text urlEncode(std::string_view text) const;
  bool encodesUrls() const;
  int logReload(Transaction& transaction, std::string_view path) const;
  void delayRequestsAfter(Transaction& transaction, Instant expiry) const;

  /// What it returns for a request to an engine that the host lacks.
  static constexpr int kNoEngine = -19;

  // Requests. Each passes the cancel rule first, and is recorded when the engine has taken it.
  int perform(Transaction& transaction, SipPrimitive primitive, const Element& argument = {});
  int perform(Transaction& transaction, HandoverPrimitive primitive, const Element& argument);
  int submitCsta(Transaction& transaction, const Element& request, CstaTransport::Carrier carrier);
  int listenCsta(Transaction& transaction, const Element& request);
  void stoplistenCsta(Transaction& transaction);
  /// What the listener follows now. Its stack tells it after each change; the events are routed by it.
  void followCsta(Transaction& transaction, const CstaInterest& interest);
  int releaseCsta(Transaction& transaction);
  void closeCsta(Transaction& transaction);
  int checkCstaNetwork(Transaction& transaction, const Element& parameters);
  int submitRest(Transaction& transaction, const Element& request);
  void stoplistenRest(Transaction& transaction);
  int lookUp(Transaction& transaction, const Element& request);
  int addDnsServer(Transaction& transaction, const Element& server);

  /// A channel owner whose channel other live monitors share goes on sending for them after its own cancel.
  void setServesOthers(Transaction& transaction, bool serves_others);

  /// Whether the request only ends what the transaction began, or its answer. The one definition for every engine.
  static bool ends(SipPrimitive primitive, const Element& argument);
  static bool endsCsta(std::string_view service);
  static bool endsRest(const Element& request);

  /// What a subscriber takes of the notifications, as its handler declares it: one hold more (or one less) on those
  /// whose subscription URI equals or contains the text. A notification that names no URI reaches every subscriber.
  /// The handler tells it of each change of what it holds (a subscription recorded or ended, a buddy added), and
  /// asks `takesNotification` rather than keep a rule of its own.
  void followNotifications(Transaction& transaction, UriRule rule, std::string_view text, bool held);
  /// Whether what the transaction declared takes a notification of that subscription URI.
  static bool takesNotification(const Transaction& transaction, std::string_view uri);

  // Answers. Each settles what it answers, and is false (with a debug line) when the transaction awaits no such one.
  bool takeSipAnswer(Transaction& transaction, std::string_view name);
  bool takeCstaAnswer(Transaction& transaction, const Element& answer);
  RestDelivery takeRestEntry(Transaction& transaction, RestEntry entry, const Element& element, RestOrigin origin);
  bool takeDnsAnswer(Transaction& transaction, const Element& answer);

  /// The transactions that the loss of the CSTA session concerns, in the order in which they began: those that
  /// awaited an answer, whose requests are now dropped, and those that listen.
  std::vector<Transaction*> loseCstaSession();

  // Events. The next receiver after `after` (null: from the start), looked up anew after each delivery, since a
  // receiver may change who listens.
  Transaction* nextSipReceiver(const Element& event, const Transaction* after);
  /// With the name of the handler that takes it.
  Transaction* nextCstaReceiver(const Element& event, const Transaction* after, std::string& handler);

  // Life.
  /// Gives the transaction its place in the order of beginnings. The layer calls it when an operation starts.
  void begin(Transaction& transaction);
  /// It awaits an answer that holds it, or listens.
  static bool holds(const Transaction& transaction);
  /// It awaits an answer of that engine.
  static bool awaits(const Transaction& transaction, Engine engine);
  static bool listens(const Transaction& transaction);
  static bool listens(const Transaction& transaction, Engine engine);
  /// It awaits the answer of a CSTA service, apart from that of a release.
  static bool awaitsCstaService(const Transaction& transaction);
  /// Ends all of the transaction's listening.
  void stopListening(Transaction& transaction);
  /// The host has ended the transaction: nothing refers to it any more.
  void forget(Transaction& transaction);
  /// The transactions whose record changed since the last call, which the host looks at again.
  std::vector<Transaction*> takeChanged();

 private:
  struct Index;
  bool maySend(const Transaction& transaction, std::string_view request, bool ends) const;

  Host& host_;
  Engines engines_;
  std::unique_ptr<Index> index_;
};

}  // namespace pal
