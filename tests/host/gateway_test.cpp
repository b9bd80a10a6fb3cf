// The door to the engines: what a cancelled transaction may still send, and which request an answer answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engines/scripted/scripted_engines.hpp"
#include "runtime/transaction_host.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class GatewayTest : public testing::Test, public Client {
 protected:
  void result(std::string_view, const ResultCode&, const Element&) override {}
  void progress(std::string_view, std::string_view, const Element&) override {}
  void ended(std::string_view) override {}

  LiveTransaction& make(std::string_view id, bool cancelled = false) {
    auto& made = host.table().create(id, "test");
    made.was_cancelled = cancelled;
    return made;
  }

  Gateway& gateway() { return host.gateway(); }

  std::vector<std::string> sent;
  SimulatedClock clock;
  scripted::ScriptedEngines scripted{
      [this](const scripted::EngineCall& call) { sent.push_back(concat(call.engine, '.', call.primitive)); }};
  TransactionHost host{*this, clock, scripted.engines(), {}};
};

struct Door {
  Engine engine;
  std::string name;
  std::function<int(Gateway&, Transaction&)> send;
  bool ends;  ///< It only ends what the transaction began, so a cancelled transaction still sends it.
};

Element unregistration() { return newElement("registration", {newElement("renew", "false")}); }

// The primitives that end something, by this test's own reading of what each does.
bool endsSomething(SipPrimitive primitive) {
  using enum SipPrimitive;
  return primitive == release || primitive == stoplisten || primitive == hangup || primitive == unsubscribe;
}

std::vector<Door> everyDoor() {
  std::vector<Door> doors;
  for (int value = 0; value <= static_cast<int>(SipPrimitive::strerror); ++value) {
    const auto primitive = static_cast<SipPrimitive>(value);
    if (primitive == SipPrimitive::strerror) continue;  // it only reads
    doors.push_back({Engine::pjsip, std::string(nameOf(primitive)),
                     [=](Gateway& gateway, Transaction& transaction) {
                       return gateway.perform(transaction, primitive, newParameter("call"));
                     },
                     endsSomething(primitive)});
  }
  doors.push_back({Engine::pjsip, "unregistration",
                   [](Gateway& gateway, Transaction& transaction) {
                     return gateway.perform(transaction, SipPrimitive::register_, unregistration());
                   },
                   true});
  for (int value = 0; value <= static_cast<int>(HandoverPrimitive::mobile_update); ++value) {
    const auto primitive = static_cast<HandoverPrimitive>(value);
    doors.push_back({Engine::vexlor, std::string(nameOf(primitive)),
                     [=](Gateway& gateway, Transaction& transaction) {
                       return gateway.perform(transaction, primitive, newElement("vexlor"));
                     },
                     false});
  }
  const auto csta = [&](std::string_view service, bool ends) {
    doors.push_back({Engine::sipcsta, std::string(service),
                     [=](Gateway& gateway, Transaction& transaction) {
                       return gateway.submitCsta(transaction, CstaTransport::newRequest(service),
                                                 CstaTransport::Carrier::Invite);
                     },
                     ends});
  };
  csta("MakeCall", false);
  csta("MonitorStart", false);
  csta("MonitorStop", true);
  csta("ClearConnection", true);
  doors.push_back({Engine::sipcsta, "listen",
                   [](Gateway& gateway, Transaction& transaction) {
                     return gateway.listenCsta(transaction, CstaTransport::newRequest("MonitorStart"));
                   },
                   false});
  doors.push_back({Engine::sipcsta, "stoplisten",
                   [](Gateway& gateway, Transaction& transaction) { return gateway.stoplistenCsta(transaction), 0; },
                   true});
  doors.push_back({Engine::sipcsta, "release",
                   [](Gateway& gateway, Transaction& transaction) { return gateway.releaseCsta(transaction); }, true});
  doors.push_back({Engine::sipcsta, "close",
                   [](Gateway& gateway, Transaction& transaction) { return gateway.closeCsta(transaction), 0; }, true});
  doors.push_back({Engine::sipcsta, "check_network",
                   [](Gateway& gateway, Transaction& transaction) {
                     return gateway.checkCstaNetwork(transaction, newElement("parameters"));
                   },
                   false});
  const auto rest = [&](std::string_view name, bool ends, Element (*request)()) {
    doors.push_back(
        {Engine::velmor_ostrel, std::string(name),
         [=](Gateway& gateway, Transaction& transaction) { return gateway.submitRest(transaction, request()); }, ends});
  };
  rest("GET", false, [] { return newRestRequest("GET", "user/1"); });
  rest("PUT", false, [] { return newRestRequest("PUT", "user/1"); });
  rest("TEXT", false, [] { return newWebSocketRequest("TEXT", ""); });
  rest("PING", false, [] { return newWebSocketRequest("PING", "PING"); });
  rest("CLOSE", true, [] { return newWebSocketRequest("CLOSE", "CLOSE"); });
  doors.push_back({Engine::velmor_ostrel, "stoplisten",
                   [](Gateway& gateway, Transaction& transaction) { return gateway.stoplistenRest(transaction), 0; },
                   true});
  doors.push_back({Engine::dns_resolver, "submit",
                   [](Gateway& gateway, Transaction& transaction) {
                     const auto request = DnsResolver::newRequest("SRV");
                     request.appendText("name", "_sip._tcp.pbx");
                     return gateway.lookUp(transaction, request);
                   },
                   false});
  doors.push_back({Engine::dns_resolver, "addServer",
                   [](Gateway& gateway, Transaction& transaction) {
                     return gateway.addDnsServer(transaction, newElement("dns_server", {newElement("name", "ns")}));
                   },
                   false});
  return doors;
}

TEST_F(GatewayTest, ACancelledTransactionSendsOnlyWhatEndsWhatItBegan) {
  const auto doors = everyDoor();
  for (int value = 0; value <= static_cast<int>(Engine::vexlor); ++value) {
    const auto engine = static_cast<Engine>(value);
    EXPECT_TRUE(std::ranges::any_of(doors, [&](const Door& door) { return door.engine == engine; }))
        << "no row for " << nameOf(engine);
  }
  scripted.sipcsta.setActive(true);
  int serial = 0;
  for (const auto& door : doors) {
    auto& cancelled = make(concat("c", ++serial), true);
    sent.clear();
    const int code = door.send(gateway(), cancelled);
    const bool went_out = !sent.empty();
    EXPECT_EQ(went_out, door.ends) << nameOf(door.engine) << ' ' << door.name;
    if (!door.ends) {
      EXPECT_EQ(code, kCancelled) << nameOf(door.engine) << ' ' << door.name;
    }

    // The same request of a transaction that was not cancelled goes out, whatever it is.
    auto& running = make(concat("r", serial));
    sent.clear();
    door.send(gateway(), running);
    EXPECT_FALSE(sent.empty()) << nameOf(door.engine) << ' ' << door.name << " of a running transaction";
  }
}

// One kind of request and the answer that it awaits: with the origin that the engine gives, and without one.
struct Awaited {
  std::string name;
  std::function<void(Gateway&, Transaction&)> ask;
  std::function<bool(Gateway&, Transaction&)> answer;
  std::function<bool(Gateway&, Transaction&)> unnamed;
};

Element dnsAnswer(bool named) {
  auto answer = newElement("response");
  if (named) answer.appendText("name", "_sip._tcp.pbx");
  answer.appendText("type", "SRV");
  return answer;
}

std::vector<Awaited> everyAnswer() {
  const auto sipQuery = [](SipPrimitive primitive, std::string_view answer) {
    return Awaited{
        std::string(answer),
        [=](Gateway& gateway, Transaction& transaction) {
          gateway.perform(transaction, primitive, newParameter("device"));
        },
        [=](Gateway& gateway, Transaction& transaction) { return gateway.takeSipAnswer(transaction, answer); },
        [=](Gateway& gateway, Transaction& transaction) { return gateway.takeSipAnswer(transaction, answer); }};
  };
  const auto rest = [](std::string_view name, Element (*request)(), RestOrigin origin) {
    return Awaited{
        std::string(name),
        [=](Gateway& gateway, Transaction& transaction) { gateway.submitRest(transaction, request()); },
        [=](Gateway& gateway, Transaction& transaction) {
          return gateway.takeRestEntry(transaction, RestEntry::on_response, newElement("answer"), origin).awaited;
        },
        [](Gateway& gateway, Transaction& transaction) {
          return gateway.takeRestEntry(transaction, RestEntry::on_response, newElement("answer"), RestOrigin::Unknown)
              .awaited;
        }};
  };
  return {
      sipQuery(SipPrimitive::get_audio, "getDeviceAudioResponse"),
      sipQuery(SipPrimitive::get_video, "getDeviceVideoResponse"),
      sipQuery(SipPrimitive::reinvite, "transmitVideoResponse"),
      {"MonitorStartResponse",
       [](Gateway& gateway, Transaction& transaction) {
         gateway.submitCsta(transaction, CstaTransport::newRequest("MonitorStart"), CstaTransport::Carrier::Session);
       },
       [](Gateway& gateway, Transaction& transaction) {
         return gateway.takeCstaAnswer(transaction, newElement("MonitorStartResponse"));
       },
       [](Gateway& gateway, Transaction& transaction) {
         return gateway.takeCstaAnswer(transaction, newElement("CSTAErrorCode"));
       }},
      {"the answer to a BYE", [](Gateway& gateway, Transaction& transaction) { gateway.releaseCsta(transaction); },
       [](Gateway& gateway, Transaction& transaction) {
         return gateway.takeCstaAnswer(transaction, newElement("SIPEmptyResponse", {newElement("CSeq", "3 BYE")}));
       },
       [](Gateway& gateway, Transaction& transaction) {
         return gateway.takeCstaAnswer(transaction, newElement("SIPEmptyResponse"));
       }},
      rest(
          "an HTTP answer", [] { return newRestRequest("GET", "user/1"); }, RestOrigin::Request),
      {"a channel's acceptance",
       [](Gateway& gateway, Transaction& transaction) {
         gateway.submitRest(transaction, newWebSocketRequest("TEXT", ""));
       },
       [](Gateway& gateway, Transaction& transaction) {
         return gateway.takeRestEntry(transaction, RestEntry::on_response, newElement("answer"), RestOrigin::Channel)
             .awaited;
       },
       [](Gateway& gateway, Transaction& transaction) {
         return gateway.takeRestEntry(transaction, RestEntry::on_response, newElement("answer"), RestOrigin::Unknown)
             .awaited;
       }},
      {"a look-up's answer",
       [](Gateway& gateway, Transaction& transaction) {
         const auto request = DnsResolver::newRequest("SRV");
         request.appendText("name", "_sip._tcp.pbx");
         gateway.lookUp(transaction, request);
       },
       [](Gateway& gateway, Transaction& transaction) { return gateway.takeDnsAnswer(transaction, dnsAnswer(true)); },
       [](Gateway& gateway, Transaction& transaction) { return gateway.takeDnsAnswer(transaction, dnsAnswer(false)); }},
  };
}

TEST_F(GatewayTest, AnAnswerIsTakenOnceAndOnlyByARequestThatAwaitsIt) {
  scripted.script.setReturns("pjsip.reinvite", {115, 115, 115});
  int serial = 0;
  for (const auto& kind : everyAnswer()) {
    scripted.sipcsta.setActive(true);
    ++serial;
    auto& asker = make(concat("a", serial));
    kind.ask(gateway(), asker);
    EXPECT_TRUE(kind.answer(gateway(), asker)) << kind.name;
    EXPECT_FALSE(kind.answer(gateway(), asker)) << kind.name << ", twice";
    EXPECT_FALSE(kind.unnamed(gateway(), asker)) << kind.name << ", after its request was answered";

    auto& other = make(concat("o", serial));
    EXPECT_FALSE(kind.answer(gateway(), other)) << kind.name << ", to another transaction";

    // Without saying where it comes from, it answers what has awaited longest, one request each.
    auto& twice = make(concat("t", serial));
    kind.ask(gateway(), twice);
    kind.ask(gateway(), twice);
    EXPECT_TRUE(kind.unnamed(gateway(), twice)) << kind.name << ", without its origin";
    EXPECT_TRUE(kind.unnamed(gateway(), twice)) << kind.name << ", for the second request";
    EXPECT_FALSE(kind.answer(gateway(), twice)) << kind.name << ", when all are answered";
  }
}

// Each request on a channel awaits its answer, the opening and every one sent again, while a control frame awaits
// nothing. Answers that do not say where they come from meet the requests in the order in which these went out.
TEST_F(GatewayTest, AChannelAwaitsTheAnswerToEachOfItsRequests) {
  const auto take = [&](Transaction& transaction, RestEntry entry, RestOrigin origin) {
    return gateway().takeRestEntry(transaction, entry, newElement("answer"), origin);
  };
  auto& owner = make("owner");
  gateway().submitRest(owner, newWebSocketRequest("TEXT", ""));
  EXPECT_EQ(take(owner, RestEntry::on_response, RestOrigin::Unknown).origin, RestOrigin::Channel);
  gateway().submitRest(owner, newWebSocketRequest("PING", "PING"));
  gateway().submitRest(owner, newWebSocketRequest("TEXT", ""));
  gateway().submitRest(owner, newRestRequest("GET", "user/authToken"));
  const auto resent = take(owner, RestEntry::on_response, RestOrigin::Unknown);
  EXPECT_TRUE(resent.awaited);
  EXPECT_EQ(resent.origin, RestOrigin::Channel);
  const auto renewal = take(owner, RestEntry::on_response, RestOrigin::Unknown);
  EXPECT_TRUE(renewal.awaited);
  EXPECT_EQ(renewal.origin, RestOrigin::Request);
  EXPECT_FALSE(take(owner, RestEntry::on_response, RestOrigin::Unknown).awaited);
  // A channel that awaits nothing may still break.
  const auto broken = take(owner, RestEntry::HttpErrorResponse, RestOrigin::Unknown);
  EXPECT_TRUE(broken.awaited);
  EXPECT_EQ(broken.origin, RestOrigin::Channel);
  EXPECT_FALSE(gateway().listens(owner));

  // A broken channel answers none of the requests that went out on it.
  auto& other = make("other");
  gateway().submitRest(other, newWebSocketRequest("TEXT", ""));
  gateway().submitRest(other, newWebSocketRequest("TEXT", ""));
  EXPECT_TRUE(take(other, RestEntry::HttpErrorResponse, RestOrigin::Channel).awaited);
  EXPECT_FALSE(take(other, RestEntry::on_response, RestOrigin::Unknown).awaited);
  EXPECT_FALSE(Gateway::holds(other));
}

// Each of two requests of one transaction keeps the continuation that it was sent with.
TEST_F(GatewayTest, EachRequestKeepsItsOwnContinuation) {
  auto& asker = make("asker");
  const Handler first = [](Association&, Transaction&, const Element&) { return 1; };
  const Handler second = [](Association&, Transaction&, const Element&) { return 2; };
  asker.on_response = first;
  gateway().submitRest(asker, newRestRequest("GET", "one"));
  asker.on_response = second;
  gateway().submitRest(asker, newRestRequest("GET", "two"));
  const auto answer = newElement("answer", {newElement("resultCode", "SUCCESS")});
  EXPECT_EQ(gateway().takeRestEntry(asker, RestEntry::on_response, answer, RestOrigin::Request).on_response, first);
  const auto last = gateway().takeRestEntry(asker, RestEntry::on_response, answer, RestOrigin::Request);
  EXPECT_TRUE(last.awaited);
  EXPECT_EQ(last.on_response, nullptr);  // the slot holds it
}

// An event goes to the listeners that follow what it names, and to those that follow nothing yet, in the order in
// which they began.
TEST_F(GatewayTest, AnEventReachesOnlyTheListenersOfWhatItNames) {
  scripted.sipcsta.setActive(true);
  const auto listen = [&](std::string_view id, const CstaInterest& interest) {
    auto& listener = make(id);
    gateway().listenCsta(listener, CstaTransport::newRequest("MonitorStart"));
    gateway().followCsta(listener, interest);
  };
  listen("every", {});
  listen("m1", {.monitor = "x1"});
  listen("m2", {.monitor = "x2"});
  listen("c7", {.call = "7"});
  listen("c8", {.call = "8"});
  const auto receivers = [&](std::string_view event) {
    std::vector<std::string> found;
    std::string handler;
    const auto element = newElement("event");
    for (const auto& child : elementOf(event).children()) element.appendChild(child.cloneElement());
    for (auto* next = gateway().nextCstaReceiver(element, nullptr, handler); next != nullptr;
         next = gateway().nextCstaReceiver(element, next, handler)) {
      found.push_back(next->ID);
    }
    return found;
  };
  EXPECT_THAT(receivers(R"({"monitorCrossRefID":"x1","heldConnection":{"callID":"8"}})"),
              ElementsAre("every", "m1", "c8"));
  EXPECT_THAT(receivers(R"({"droppedConnection":{"callID":"7"}})"), ElementsAre("every", "m1", "m2", "c7"));
  EXPECT_THAT(receivers(R"({"monitorCrossRefID":"x9"})"), ElementsAre("every"));

  // Notifications go to whoever declared that it takes their URI, whatever went out. One that names no URI goes to
  // every subscriber.
  const auto subscriber = [&](std::string_view id, UriRule rule, std::string_view text) {
    auto& listener = make(id);
    gateway().perform(listener, SipPrimitive::listen, newParameter("buddylist"));
    gateway().followNotifications(listener, rule, text, true);
    return &listener;
  };
  auto* p1 = subscriber("p1", UriRule::Equals, "sip:201@pbx");
  gateway().perform(*p1, SipPrimitive::subscribe, newElement("subscribe", {newElement("To", "sip:202@pbx")}));
  subscriber("f21", UriRule::Contains, "*21");
  subscriber("f2", UriRule::Contains, "*2");
  const auto notified = [&](TextView uri) {
    std::vector<std::string> found;
    const auto event = newElement("SubscriptionEvent");
    event.appendText("uri", uri);
    for (auto* next = gateway().nextSipReceiver(event, nullptr); next != nullptr;
         next = gateway().nextSipReceiver(event, next)) {
      found.push_back(next->ID);
    }
    return found;
  };
  EXPECT_THAT(notified("sip:201@pbx"), ElementsAre("p1"));
  EXPECT_THAT(notified("sip:202@pbx"), IsEmpty());
  EXPECT_THAT(notified("sip:*21@pbx;user=phone"), ElementsAre("f21", "f2"));
  EXPECT_THAT(notified("sip:*2@pbx"), ElementsAre("f2"));
  EXPECT_THAT(notified(std::nullopt), ElementsAre("p1", "f21", "f2"));

  // A hold counts: the URI is taken until the last hold on it is dropped, and after a pause in listening.
  gateway().followNotifications(*p1, UriRule::Equals, "sip:201@pbx", true);
  gateway().followNotifications(*p1, UriRule::Equals, "sip:201@pbx", false);
  EXPECT_THAT(notified("sip:201@pbx"), ElementsAre("p1"));
  gateway().perform(*p1, SipPrimitive::stoplisten);
  EXPECT_THAT(notified("sip:201@pbx"), IsEmpty());
  gateway().perform(*p1, SipPrimitive::listen, newParameter("buddylist"));
  EXPECT_THAT(notified("sip:201@pbx"), ElementsAre("p1"));
  gateway().followNotifications(*p1, UriRule::Equals, "sip:201@pbx", false);
  EXPECT_THAT(notified("sip:201@pbx"), IsEmpty());
}

}  // namespace
}  // namespace pal::test
