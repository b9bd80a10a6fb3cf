/*
 * Drives a presence monitor with scripted SIP events and a clock that the tests move by hand, then
 * checks what it subscribes, unsubscribes and answers. An operation is known by its transaction
 * name, such as "p", and its result reads "pending" until a notification, a failure, a stop or a
 * timeout settles it. Presence subscriptions go out first, dialog ones in a later wave and the
 * pickup code last, so the advances decide which requests exist when a test acts. The lists of
 * requests build up over a test and include the earlier ones.
 */
#include "support/sip_account_test.hpp"
#include "voip/subscriptions/buddy_uris.hpp"

namespace pal::test {
namespace {

class VoipPresenceMonitor : public SipAccountTest {
 protected:
  void notify(std::string_view uri) {
    sip("SubscriptionEvent", concat(R"({"subscription":"ACTIVE","uri":")", uri, R"("})"));
  }

  // Like "dialog 201", for each use of the primitive.
  Texts subscriptionsOf(std::string_view primitive) const {
    // The order of the calls is kept, because the tests check the waves and the drain by position.
    Texts texts;
    for (const auto& call : callsOf(concat("pjsip.", primitive))) {
      const auto to = call.argument.getChild("To").textView();
      texts.push_back(concat(call.argument.getChildText("Event"), ' ', after(before(to, "@"), ":")));
    }
    return texts;
  }
};

TEST_F(VoipPresenceMonitor, ListBuddiesStandForOtherUris) {
  // The mode can change the answer for the same user: "favorites" watches its dialogs through
  // "favpickup" in the mode "favPickup", but through itself plus the pickup code with no mode.
  for (const auto& [user, mode, presence, dialog, pickup] : std::initializer_list<std::array<std::string_view, 5>>{
           {"201", "", "201", "201", ""},
           {"pickup", "favpickup", "", "", "*PICKUP_CALL"},
           {"allUsers", "blfpickup", "allUsers", "allUsers", ""},
           {"favorites", "favPickup", "favorites", "favpickup", ""},
           {"favorites", "", "groups", "favorites", "*PICKUP_CALL"},
           {"favPickup", "favorites", "favorites", "favorites", "*PICKUP_CALL"},
           {"FavPickup", "", "FavPickup", "favorites", "*PICKUP_CALL"},
           {"groups", "favpickup", "groups", "groups", "*PICKUP_CALL"},
           {"groups", "blfpickup", "groups", "blfpickup", ""},
           {"blfPickup", "", "groups", "groups", "*PICKUP_CALL"},
           {"blfPickup", "blfpickup", "groups", "blfPickup", ""},
       }) {
    // An empty column means that no URI is expected. Otherwise only the user part differs from the
    // buddy's URI: scheme, host and parameter must come through unchanged, as in
    // "sips:groups@d;x".
    const auto uriOf = [](std::string_view part) { return part.empty() ? Text() : concat("sips:", part, "@d;x"); };
    given(concat(R"({"featureCodes":{"PICKUP_CALL":""},"provisioning":{"PICKUP_SUBSCRIBE":")", mode, R"("}})"));
    const auto uris = pjsip::subscriptionUris(association(), concat(uriOf(user)));
    EXPECT_THAT(uris, testing::FieldsAre(uriOf(presence), uriOf(dialog), uriOf(pickup))) << user << " in " << mode;
  }
}

TEST_F(VoipPresenceMonitor, SubscribesInWavesAndDrainsOnStop) {
  given(R"({"identification":{"sharingInstance":"i"}})");
  call("p", "monitorPresence", R"({"buddyUri":["201","groups"]})");
  advance(150ms);
  EXPECT_THAT(argumentOf("subscribe"), Is(R"({"To":"sip:groups@pbx.example","Event":"presence",
      "Accept":"application/pidf+xml","Expires":"600","sharingInstance":"i"})"));
  // 202 is not a buddy, so its notification must not settle the monitor. The one for 201 does.
  notify("sip:202@pbx.example");
  EXPECT_EQ(resultOf("p"), "pending");
  notify("sip:201@pbx.example");
  EXPECT_EQ(resultOf("p"), "0");

  // The two presence requests are already out, so the refusal falls on "dialog 201". The waves go
  // on after it, and the drain below still unsubscribes it.
  returns("pjsip.subscribe", {-9});
  advance(2500ms);
  // The code is set after the start and still yields "dialog *8", so it must be read when its wave
  // is due and not when the monitor begins.
  given(R"({"featureCodes":{"PICKUP_CALL":"8"}})");
  advance(1500ms);
  EXPECT_THAT(subscriptionsOf("subscribe"),
              ElementsAre("presence 201", "presence groups", "dialog 201", "dialog groups", "dialog *8"));

  call("s", "stopPresenceMonitor", R"({"transactionID":"p"})");
  EXPECT_EQ(runtime().cancel("p"), Runtime::kCancelledBefore);  // The stop cancelled it.
  advance(250ms);
  EXPECT_EQ(resultOf("s"), "0");
  // The drain runs in the reverse order of the subscribing.
  EXPECT_THAT(subscriptionsOf("unsubscribe"),
              ElementsAre("dialog *8", "dialog groups", "dialog 201", "presence groups", "presence 201"));
  EXPECT_THAT(argumentOf("unsubscribe"), Has(R"({"Expires":"0"})"));
  advance(34s);
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipPresenceMonitor, AStopWaitsForALongDrainOnlySoLong) {
  std::string buddies = R"("a")";
  // "a" stands first so that each further buddy can bring its own leading comma. That makes 301
  // buddies.
  for (int i = 0; i < 300; ++i) buddies += concat(",\"b", i, '"');
  call("p", "monitorPresence", concat(R"({"buddyUri":[)", buddies, "]}"));
  advance(3s);
  call("s", "stopPresenceMonitor", R"({"transactionID":"p"})");
  // The stop answers exactly 5250 ms after the call. With the few subscriptions of the test above,
  // 250 ms were enough.
  advance(5249ms);
  EXPECT_EQ(resultOf("s"), "pending");
  advance(1ms);
  EXPECT_EQ(resultOf("s"), "0");
}

TEST_F(VoipPresenceMonitor, WithoutANotificationItTimesOut) {
  call("p", "monitorPresence", R"({"buddyUri":"pickup"})");
  // The sum is 51.65 s. Stopping 1 ms short of it and then stepping over it pins the deadline from
  // both sides.
  advance(2650ms + 15s + 34s - 1ms);
  EXPECT_EQ(resultOf("p"), "pending");
  advance(1ms);
  EXPECT_EQ(resultOf("p"), "TIMEOUT");
  advance(34s);
  // This buddy leads to no subscribe request here, so only the start and end of listening are
  // seen.
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.listen", "pjsip.stoplisten"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipPresenceMonitor, StoppedAtOnceItSubscribesNothing) {
  call("p", "monitorPresence", R"({"buddyUri":"201"})");
  // The clock has not moved since the call, and the first subscribe request waits for it. A cancel
  // at this point therefore has nothing to unsubscribe.
  cancel("p");
  EXPECT_EQ(resultOf("p"), "EABORT: Monitor cancelled");
  call("m", "modifyPresenceMonitor", R"({"transactionID":"p","insertBuddy":"202"})");
  EXPECT_EQ(resultOf("m"), "ENOENT: No such transaction");
  advance(34s);
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.listen", "pjsip.stoplisten"));
}

TEST_F(VoipPresenceMonitor, AFailedStartLeavesNoSubscriptionBehind) {
  // JSON turns the escapes into a real line break, which would start a new header line in the
  // request. The bad buddy stands in the middle to show that 201, already subscribed, is undone
  // and that 203 is not tried.
  call("p", "monitorPresence", R"({"buddyUri":["201","sip:x@d\r\nRoute: y","203"]})");
  advance(150ms);
  EXPECT_EQ(resultOf("p"), "EINVAL: line break in To");
  advance(68s);
  EXPECT_THAT(subscriptionsOf("subscribe"), ElementsAre("presence 201"));
  EXPECT_THAT(subscriptionsOf("unsubscribe"), ElementsAre("presence 201"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipPresenceMonitor, AModificationReplacesAddsAndRemoves) {
  call("p", "monitorPresence", R"({"buddyUri":["201","202"]})");
  // By now both waves are out for 201 and 202, so whatever follows them in the list comes from the
  // modification.
  advance(2150ms);
  // The third request of the modification is "presence 204". Its refusal becomes the result of
  // "m", yet "dialog 204" is still sent.
  returns("pjsip.subscribe", {0, 0, -9});
  call("m", "modifyPresenceMonitor",
       R"({"transactionID":"p","insertBuddy":["201","203","204"],"deleteBuddy":["201","202"]})");
  EXPECT_THAT(subscriptionsOf("subscribe"), ElementsAre("presence 201", "presence 202", "dialog 201", "dialog 202",
                                                        "presence 203", "dialog 203", "presence 204", "dialog 204"));
  // 201 is both inserted and deleted, so its subscriptions stay as they are: it is neither
  // unsubscribed nor requested again.
  EXPECT_THAT(subscriptionsOf("unsubscribe"), ElementsAre("presence 202", "dialog 202"));
  EXPECT_EQ(resultOf("m"), "pending");
  advance(500ms);
  EXPECT_EQ(resultOf("m"), "E9: Failure 9");

  // An inserted buddy can settle the monitor just like one given at the start.
  notify("sip:203@pbx.example");
  EXPECT_EQ(resultOf("p"), "0");
  call("n", "modifyPresenceMonitor", R"({"transactionID":"p","deleteBuddy":"203"})");
  EXPECT_EQ(resultOf("n"), "0");
  // "m" names a modification and not a monitor, so it cannot be modified.
  call("n", "modifyPresenceMonitor", R"({"transactionID":"m","insertBuddy":"205"})");
  EXPECT_EQ(resultOf("n"), "ENOENT: No such transaction");
}

// What a monitor takes: the notifications of its buddies, whatever a modification deleted, and of every subscription
// that it holds, a refused one too.
TEST_F(VoipPresenceMonitor, ItHearsItsBuddiesAndEverySubscriptionThatItHolds) {
  given(R"({"featureCodes":{"PICKUP_CALL":"8"}})");
  // Three presence and three dialog requests succeed. The seventh, for "*8", is refused.
  returns("pjsip.subscribe", {0, 0, 0, 0, 0, 0, -171001});
  call("p", "monitorPresence", R"({"buddyUri":["sip:bob@pbx.example","201","groups"]})");
  advance(3s);
  call("m", "modifyPresenceMonitor",
       R"({"transactionID":"p","deleteBuddy":["sip:bob@pbx.example","201"],"insertBuddy":"sip:carol@other.example"})");
  // A modification unsubscribes buddy by buddy, presence before dialog, unlike the reversed order
  // of a stop.
  EXPECT_THAT(subscriptionsOf("unsubscribe"), ElementsAre("presence bob", "dialog bob", "presence 201", "dialog 201"));

  for (const auto* uri : {"sip:bob@pbx.example", "sip:201@pbx.example", "sip:*8@pbx.example", "sip:carol@other.example",
                          "sip:groups@pbx.example"}) {
    // Code and reason are joined with nothing between them. The leading space in " Gone" is what
    // gives "481 Gone".
    sip("SubscriptionEvent",
        concat(R"({"uri":")", uri, R"(","subscription":"TERMINATED","term_code":"481","term_reason":" Gone"})"));
    EXPECT_THAT(lastReport("p", "SubscriptionLost"),
                Has(concat(R"({"buddyUri":")", uri, R"(","sipStatus":"481 Gone"})")))
        << uri;
  }
  // The losses were reported but did not settle "p", so what follows still tests which
  // notification does.
  takeProgress("p");
  notify("sip:202@pbx.example");
  // The added parameter makes this a different URI from the buddy's, so it is not taken for bob.
  notify("sip:bob@pbx.example;user=phone");
  EXPECT_EQ(resultOf("p"), "pending");
  notify("sip:201@pbx.example");
  EXPECT_EQ(resultOf("p"), "0");
}

// What a modification did for a buddy stands: a wave still to come neither subscribes a deleted buddy again, nor an
// inserted one twice.
TEST_F(VoipPresenceMonitor, AWaveStillToComeLeavesTheModifiedBuddiesAlone) {
  struct Row {
    Duration at;
    const char* modification;
    std::vector<std::string> subscribed;
    std::vector<std::string> unsubscribed;
  };
  // At 0 ms nothing is out yet. At 1000 ms the presence wave has gone and the dialog wave has not,
  // so deleting 202 then ends one subscription and prevents the other. Inserting and deleting 202
  // at once keeps its presence and sends its missing dialog request ahead of the wave.
  for (const auto& [at, modification, subscribed, unsubscribed] : std::initializer_list<Row>{
           {0ms, R"("deleteBuddy":"202")", {"presence 201", "dialog 201"}, {}},
           {1000ms, R"("deleteBuddy":"202")", {"presence 201", "presence 202", "dialog 201"}, {"presence 202"}},
           {1000ms,
            R"("insertBuddy":"202","deleteBuddy":"202")",
            {"presence 201", "presence 202", "dialog 202", "dialog 201"},
            {}},
           {1000ms, R"("insertBuddy":"201")", {"presence 201", "presence 202", "dialog 201", "dialog 202"}, {}},
       }) {
    SCOPED_TRACE(concat(modification, " at ", at.count()));
    // Each row needs a fresh start, or the requests of the row before would be counted again.
    begin();
    call("p", "monitorPresence", R"({"buddyUri":["201","202"]})");
    advance(at);
    call("m", "modifyPresenceMonitor", concat(R"({"transactionID":"p",)", modification, '}'));
    advance(6s);
    EXPECT_EQ(subscriptionsOf("subscribe"), subscribed);
    EXPECT_EQ(subscriptionsOf("unsubscribe"), unsubscribed);
  }
}

TEST_F(VoipPresenceMonitor, AFakeIndicationReachesIt) {
  begin({});
  given(R"({"featureCodes":{"PICKUP_CALL":"8"}})");
  call("p", "monitorPresence", R"({"buddyUri":"201"})");
  // No subscribe request has gone out yet. The event is taken because its URI is that of a buddy.
  call("f", "fakeIndication", R"({"transid":"p","stack":"VOIP","eventhandler":"SubscriptionEvent",
      "event":{"subscription":"TERMINATED","uri":"sip:201@pbx.example","term_code":"408","term_reason":"Timeout"}})");
  EXPECT_EQ(resultOf("f"), "0");
  EXPECT_THAT(lastReport("p", "SubscriptionLost"),
              Is(R"({"buddyUri":"sip:201@pbx.example","buddyNumber":"201","sipStatus":"408Timeout","stack":"VOIP"})"));
}

}  // namespace
}  // namespace pal::test
