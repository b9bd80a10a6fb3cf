// The rules of a transaction's life, with handlers of the test's own in the place of a stack's.
#include "host/sip_listening.hpp"
#include "runtime/transaction_host.hpp"
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

// The fixture is itself the client of both the host and the runtime, so whatever either reports
// lands in `seen` as text, in the order it came, and a test compares the whole list at once.
class Lifetime : public testing::Test, public Client {
 protected:
  void result(std::string_view id, const ResultCode& code, const Element&) override {
    seen.push_back(concat(id, " result ", testing::PrintToString(code)));
    // Emptied before it is called, so the callback runs once even when what it asks leads to
    // another result.
    if (on_result) std::exchange(on_result, nullptr)();
  }
  void progress(std::string_view id, std::string_view name, const Element&) override {
    seen.push_back(concat(id, ' ', name));
  }
  void ended(std::string_view id) override { seen.push_back(concat(id, " ended")); }

  // Runs `step` as a call into the layer, on a transaction that is made when need be.
  void run(std::string_view id, Handler step) {
    // The task copies the view `id`, not its characters, so the text must live until the task has
    // run; the tests pass literals.
    host.enqueue([=, this] {
      auto* transaction = host.findTransaction(id);
      step(host.association(), transaction != nullptr ? *transaction : host.table().create(id, "test"), {});
    });
  }

  // The IDs that a search by call finds, which a plain filter of all live transactions finds too.
  std::string search(std::string_view call_id, std::string_view method) {
    std::string found;
    std::string filtered;
    // The strings are captured by reference and read right after, so this works only because
    // enqueue has run the task by the time it returns.
    host.enqueue([&, this] {
      for (const auto* transaction : host.listTransactionsOfCall(call_id, method)) found += transaction->ID;
      // The qualified name calls the version of the base Host even where TransactionHost overrides
      // it, which gives the answer to compare with.
      for (const auto* transaction : host.Host::listTransactionsOfCall(call_id, method)) filtered += transaction->ID;
    });
    EXPECT_EQ(found, filtered) << call_id << ' ' << method;
    return found;
  }
  void cancel(std::string_view id) {
    host.enqueue([=, this] { host.cancel(id); });
  }

  Texts seen;
  std::function<void()> on_result;
  SimulatedClock clock;
  scripted::ScriptedEngines scripted;
  TransactionHost host{*this, clock, scripted.engines(), {}};
  Runtime runtime{*this, clock, scripted.engines()};
};

int wait(Association&, Transaction& transaction, const Element&) {
  transaction.restartTimer(100ms);
  return 0;
}

TEST_F(Lifetime, TheFirstResultStandsAndAForgottenTransactionTimesOut) {
  run("a", [](Association& assoc, Transaction& transaction, const Element&) {
    pal::result(assoc, transaction, "first");
    pal::result(assoc, transaction, "second");
    return pal::progress(assoc, transaction, "Later");
  });
  run("b", ignore);
  EXPECT_THAT(seen, ElementsAre("a result first", "a Later", "a ended", "b result TIMEOUT", "b ended"));
}

TEST_F(Lifetime, CancellingStopsTheTimerUnlessTheHandlerKeepsOrRearmsIt) {
  const Handler keep = [](Association&, Transaction& transaction, const Element&) {
    return transaction.keepTimer(), 0;
  };
  // Asks for the cancel of the transaction that is being cancelled; "stops" must still end once,
  // not twice.
  const Handler cancelAgain = [](Association& assoc, Transaction& transaction, const Element&) {
    return assoc.cancel(transaction.ID);
  };
  for (const auto& [id, handler] : {std::pair{"stops", cancelAgain}, {"keeps", keep}, {"rearms", wait}}) {
    run(id, wait);
    // The cancel handler can be set only when `run` has made the transaction, and must be there
    // before the cancel comes. "keeps" and "rearms" stay live with a timer, which makes the 2
    // below.
    host.table().find(id)->on_cancel = handler;
    cancel(id);
  }
  EXPECT_THAT(seen, ElementsAre("stops ended"));
  EXPECT_EQ(host.listTransactions().size(), 2U);
  EXPECT_LT(host.cancel("stops"), 0);
}

TEST_F(Lifetime, AnExceptionBecomesAFailure) {
  run("a", wait);
  // The throw becomes the result FAILED and the transaction still ends; expireTimer fires it
  // without a move of the clock.
  host.table().find("a")->on_timer = [](Association&, Transaction&, const Element&) -> int {
    throw std::logic_error("bug");
  };
  host.enqueue([this] { host.expireTimer(*host.table().find("a")); });
  EXPECT_THAT(seen, ElementsAre("a result FAILED", "a ended"));
}

TEST_F(Lifetime, ALogThatThrowsStopsNothing) {
  // Throws at each line logged, whatever its level. Timers and results must come through all the
  // same: "a" ends within the 5 s and "b" is served afterwards.
  const auto log = [](LogLevel, std::string_view) { throw std::runtime_error("disk full"); };
  Runtime logging(*this, clock, scripted.engines(), {.log = log});
  logging.call("a", "detach");
  advance(logging, clock, 5s);
  logging.call("b", "putVexlorEvent");
  EXPECT_THAT(seen, ElementsAre("a ended", "b result 0", "b ended"));
}

TEST_F(Lifetime, OnlyASentRequestHoldsAndClosingOrReleasingLetsGo) {
  // "unsent" runs while sipcsta is not active, so its request does not go out and nothing keeps it
  // live; the same handler holds "asks" once the engine is active.
  const Handler submit = [](Association& assoc, Transaction& transaction, const Element&) {
    return assoc.gateway().submitCsta(transaction, newElement("MakeCall"), CstaTransport::Carrier::Session);
  };
  run("unsent", submit);
  scripted.sipcsta.setActive(true);
  run("asks", submit);
  run("listens", [](Association& assoc, Transaction& transaction, const Element&) {
    return assoc.gateway().perform(transaction, SipPrimitive::listen, newParameter("registration"));
  });
  EXPECT_EQ(host.listTransactions().size(), 2U);

  // This further transaction closes the session and performs a release, and with that "asks" and
  // "listens" end too, as the empty list shows, though neither of them ran again.
  run("closes", [](Association& assoc, Transaction& transaction, const Element&) {
    assoc.gateway().closeCsta(transaction);
    return assoc.gateway().perform(transaction, SipPrimitive::release);
  });
  EXPECT_THAT(host.listTransactions(), IsEmpty());
}

TEST_F(Lifetime, WhatACallbackAsksIsQueued) {
  // Runs while the result of "a" is being reported. The answers come at once, but the work waits:
  // "b" starts and is cancelled only after the callback has returned and "a" has ended, and so
  // ends without a result.
  on_result = [this] {
    EXPECT_FALSE(runtime.call("a", "fly"));
    EXPECT_TRUE(runtime.call("b", "detach"));
    EXPECT_FALSE(runtime.call("b", "detach"));
    EXPECT_EQ(runtime.cancel("b"), 0);
    EXPECT_EQ(runtime.cancel("b"), Runtime::kCancelledBefore);
    seen.emplace_back("callback returns");
  };
  runtime.call("a", "putVexlorEvent");
  EXPECT_THAT(seen, ElementsAre("a result 0", "callback returns", "a ended", "b ended"));
  EXPECT_EQ(runtime.cancel("b"), Runtime::kNotLive);
  EXPECT_EQ(runtime.cancel("never"), Runtime::kNotLive);

  // The id is free again, and so is its cancel.
  on_result = [this] { EXPECT_EQ(runtime.cancel("a"), 0); };
  runtime.call("a", "putVexlorEvent");
}

TEST_F(Lifetime, TimersFireInOrderAndLeaveNothingLive) {
  runtime.call("a", "detach");
  // "a" is due at 5000 ms; "c" and "b", started at 1 ms, at 5001. The clock stands at 4999 after
  // the next advance, so nothing has fired, and at 5001 after the last, where "c" comes before "b"
  // because it was started first.
  advance(runtime, clock, 1ms);
  runtime.call("c", "detach");
  runtime.call("b", "detach");
  advance(runtime, clock, 4998ms);
  EXPECT_THAT(seen, IsEmpty());
  advance(runtime, clock, 2ms);
  EXPECT_THAT(seen, ElementsAre("a ended", "c ended", "b ended"));
  EXPECT_EQ(runtime.nextTimer(), std::nullopt);
}

// Takes events of call X alone, where listenToTheAccount takes those of X and Y alike: event Y
// below reaches "account" and "other" only.
int listenToCallX(Association& assoc, Transaction& transaction, const Element&) {
  return assoc.gateway().perform(transaction, SipPrimitive::listen, elementOf(R"({"call_id":"X"})", "call"));
}

int listenToTheAccount(Association& assoc, Transaction& transaction, const Element&) {
  return assoc.gateway().perform(transaction, SipPrimitive::listen, newParameter("registration"));
}

int stopListening(Association& assoc, Transaction& transaction, const Element&) {
  return assoc.gateway().perform(transaction, SipPrimitive::stoplisten);
}

int reportEvent(Association& assoc, Transaction& transaction, const Element& event) {
  return pal::progress(assoc, transaction, event.getName());
}

// Creation order decides, not the order of listening; and one that stopped listening, or has ended, is not reached.
TEST_F(Lifetime, AnEventReachesItsListenersInCreationOrderUntilTheyStop) {
  const auto event = [this](std::string_view call_id) {
    host.enqueue(
        [=, this] { host.sipEvent(elementOf(concat(R"({"call_id":")", call_id, R"("})"), "CallStateEvent")); });
  };
  run("early", wait);
  run("account", listenToTheAccount);
  run("late", listenToCallX);
  run("early", listenToCallX);
  run("other", listenToTheAccount);
  for (const auto* id : {"early", "account", "late", "other"}) host.table().find(id)->on_event = reportEvent;

  event("X");
  event("Y");
  run("late", stopListening);
  run("other", stopListening);
  run("other", listenToCallX);
  // The new transaction has nothing of the ended one with the same ID, so its handler is set
  // again, and it now ranks as the youngest.
  host.table().find("other")->on_event = reportEvent;
  event("X");
  EXPECT_THAT(seen, ElementsAre("early CallStateEvent", "account CallStateEvent", "late CallStateEvent",
                                "other CallStateEvent", "account CallStateEvent", "other CallStateEvent",
                                "late result TIMEOUT", "late ended", "other result TIMEOUT", "other ended",
                                "early CallStateEvent", "account CallStateEvent", "other CallStateEvent"));

  run("late", listenToTheAccount);
  host.table().find("late")->on_event = reportEvent;
  seen.clear();
  run("account", stopListening);
  event("X");
  EXPECT_THAT(seen, ElementsAre("account result TIMEOUT", "account ended", "early CallStateEvent",
                                "other CallStateEvent", "late CallStateEvent"));
}

int answerCallOne(Association& assoc, Transaction& transaction, const Element& element) {
  transaction.answer = elementOf(R"({"callID":"one"})", "answer");
  return wait(assoc, transaction, element);
}

int answerNoCall(Association& assoc, Transaction& transaction, const Element& element) {
  transaction.answer = elementOf(R"({"cause":"none"})", "answer");
  return wait(assoc, transaction, element);
}

int answerCallTwo(Association& assoc, Transaction& transaction, const Element& element) {
  transaction.answer = elementOf(R"({"callID":"two"})", "answer");
  return wait(assoc, transaction, element);
}

// A search by call sees every answer as it is, also one that changed after an earlier search of the same task, and
// finds what a plain filter of all live transactions finds.
TEST_F(Lifetime, ASearchByCallSeesTheAnswersAsTheyAreNow) {
  run("a", answerCallTwo);
  run("b", answerNoCall);
  run("c", wait);
  run("d", answerCallOne);
  run("e", answerCallTwo);
  // None of them has the method "none", so the answer alone decides: "d" names the call, "b" has
  // an answer that names no call and so is found for either call, while "c" has no answer and is
  // left out.
  EXPECT_EQ(search("one", "none"), "bd");
  EXPECT_EQ(search("two", "none"), "abe");
  EXPECT_EQ(search("three", "test"), "abcde");

  std::string before;
  host.enqueue([&, this] {
    auto* d = host.findTransaction("d");
    auto* e = host.findTransaction("e");
    for (const auto* transaction : host.listTransactionsOfCall("one", "none")) before += transaction->ID;
    // Both answers change after a search in this same task, so what that search learned must not
    // be used again as it stood.
    e->answer.replaceText("callID", "one");
    d->answer = {};
  });
  EXPECT_EQ(before, "bd");
  EXPECT_EQ(search("one", "none"), "be");
  run("a", answerCallOne);
  run("b", answerCallTwo);
  EXPECT_EQ(search("one", "none"), "ae");
  while (auto* next = host.table().withEarliestTimer()) host.enqueue([&, next] { host.expireTimer(*next); });
  EXPECT_EQ(search("one", "test"), "");
}

int followCallOne(Association& assoc, Transaction& transaction, const Element& element) {
  transaction.fields<RecordingCall>().recording_callid = "one";
  return wait(assoc, transaction, element);
}

// Asks for the fields and sets no call in them; it must count as following none, like "c" below,
// which never asked for the fields.
int followNoCall(Association& assoc, Transaction& transaction, const Element& element) {
  transaction.fields<RecordingCall>();
  return wait(assoc, transaction, element);
}

int answerCallTwoFollowingThree(Association& assoc, Transaction& transaction, const Element& element) {
  transaction.fields<RecordingCall>().recording_callid = "three";
  return answerCallTwo(assoc, transaction, element);
}

// Of the method, a search finds those that follow or record the call and those that follow none, as they do now.
TEST_F(Lifetime, ASearchByCallFindsOfTheMethodWhatFollowsTheCall) {
  run("a", followCallOne);
  run("b", followNoCall);
  run("c", wait);
  run("d", answerCallTwoFollowingThree);
  // "d" follows three and so is missing for one, but its answer names two, which finds it there
  // all the same. "b" and "c" follow none and turn up for each call. With the method "none" only
  // answers count, and none of them names one.
  EXPECT_EQ(search("one", "test"), "abc");
  EXPECT_EQ(search("two", "test"), "bcd");
  EXPECT_EQ(search("three", "test"), "bcd");
  EXPECT_EQ(search("one", "none"), "");

  host.enqueue([this] {
    // Changed in place after searches have run, so a later search has to read the fields anew: "a"
    // leaves one for three, and "b" is now found for one alone.
    host.findTransaction("a")->fields<RecordingCall>().recording_callid = "three";
    host.findTransaction("b")->fields<RecordingCall>().recording_callid = "one";
  });
  EXPECT_EQ(search("one", "test"), "bc");
  EXPECT_EQ(search("three", "test"), "acd");
  EXPECT_EQ(search("two", "test"), "cd");
  // "a" now has three in one field and two in the other, and either is enough for a search to find
  // it.
  host.enqueue([this] { host.findTransaction("a")->fields<RecordingCall>().recorded_callid = "two"; });
  EXPECT_EQ(search("two", "test"), "acd");
  EXPECT_EQ(search("three", "test"), "acd");
  host.enqueue([this] { host.findTransaction("d")->fields<RecordingCall>().recording_callid.reset(); });
  EXPECT_EQ(search("one", "test"), "bcd");
}

// Whatever they follow, in creation order across the methods asked for, as a plain filter finds them.
TEST_F(Lifetime, ASearchByMethodsFindsAllOfThem) {
  std::string found;
  std::string filtered;
  host.enqueue([&, this] {
    for (const auto& [id, method] : {std::pair("a", "x"), {"b", "y"}, {"c", "z"}, {"d", "x"}, {"e", "y"}}) {
      auto& transaction = host.table().create(id, method);
      if (id == std::string_view("b")) transaction.fields<RecordingCall>() = {Text("one"), Text("two")};
      wait(host.association(), transaction, {});
    }
  });
  host.enqueue([&, this] {
    // Asked for as y, then x, yet the result is "abde": the order of creation, not grouped by
    // method; "c" has z and is left out.
    constexpr std::array methods = {std::string_view("y"), std::string_view("x")};
    for (const auto* transaction : host.listTransactionsOfMethods(methods)) found += transaction->ID;
    for (const auto* transaction : host.Host::listTransactionsOfMethods(methods)) filtered += transaction->ID;
  });
  EXPECT_EQ(found, "abde");
  EXPECT_EQ(filtered, found);
}

// As the gateway hands it an event: it is asked, and notes what an event that it takes tells.
bool accepts(SipListening& listening, std::string_view name, std::string_view event) {
  const SipEventAddress address(elementOf(event, name));
  if (!listening.takes(address)) return false;
  listening.note(address);
  return true;
}

TEST(SipListening, ACallIsFollowedByIndexThenIdAndThroughItsReplacement) {
  SipListening listening;
  listening.listen(elementOf(R"({"dst_uri":"sip:201@d"})", "call"));
  // Until an event gives the call's ID, the index 3 alone tells it: the event with index 4 is
  // refused, and the one with 3 brings "mine", by which events without an index are known from
  // then on.
  listening.callPlaced(3);
  EXPECT_FALSE(accepts(listening, "CallStateEvent", R"({"id":4,"call_id":"other"})"));
  EXPECT_FALSE(accepts(listening, "RegistrationEvent", R"({"status":200})"));
  EXPECT_TRUE(accepts(listening, "CallStateEvent", R"({"id":3,"call_id":"mine"})"));
  EXPECT_TRUE(accepts(listening, "ReceivedDTMFEvent", R"({"call_id":"mine"})"));
  EXPECT_FALSE(accepts(listening, "TransferStatusEvent", R"({"call_id":"mine"})"));

  EXPECT_TRUE(accepts(listening, "ReplacedCallEvent", R"({"new_call":{"call_id":"new"},"replaced_call":"mine"})"));
  // The old call is still followed after it was replaced, up to its own DISCONNECTED; then index 3
  // may go to a stranger, which is refused. The listening is over once "new" has disconnected as
  // well.
  EXPECT_TRUE(accepts(listening, "CallStateEvent", R"({"id":3,"call_id":"mine","state":"DISCONNECTED"})"));
  EXPECT_FALSE(accepts(listening, "CallStateEvent", R"({"id":3,"call_id":"reused"})"));
  EXPECT_TRUE(accepts(listening, "CallStateEvent", R"({"call_id":"new","state":"DISCONNECTED"})"));
  EXPECT_FALSE(listening.any());
}

TEST(SipListening, RegistrationsSubscriptionsAndTransfersGetTheirOwn) {
  SipListening account;
  SipListening buddies;
  SipListening transfer;
  account.listen(newParameter("registration"));
  buddies.listen(newParameter("buddylist"));
  transfer.listen(elementOf(R"({"call_id":"a","dst_call_id":"b"})", "transfer"));

  const auto receivers = [&](std::string_view name, std::string_view event) {
    // One letter for each listener that takes the event; "AT" means account and transfer. The
    // transfer hears both its calls, "a" and "b", but not the registration.
    return concat(accepts(account, name, event) ? "A" : "", accepts(buddies, name, event) ? "B" : "",
                  accepts(transfer, name, event) ? "T" : "");
  };
  EXPECT_EQ(receivers("RegistrationEvent", "{}"), "A");
  EXPECT_EQ(receivers("CallStateEvent", R"({"call_id":"b"})"), "AT");
  EXPECT_EQ(receivers("TransferStatusEvent", R"({"call_id":"a"})"), "T");
  EXPECT_EQ(receivers("SubscriptionEvent", R"({"call_id":"a"})"), "B");
}

}  // namespace
}  // namespace pal::test
