/*
 * Feeds presence and dialog documents to one running monitor and checks the reports that it makes
 * of them. The monitor "p" starts in the constructor, and each document arrives as a
 * SubscriptionEvent whose buddy URI names the subscription, while the entity inside names whom it
 * is about. What is learned about an entity is kept across documents, so the order of the
 * documents within a test matters. Reports appear as progress of "p", or of "r" when a refresh
 * asks for them.
 */
#include "support/sip_account_test.hpp"

namespace pal::test {
namespace {

class VoipPresenceReport : public SipAccountTest {
 protected:
  VoipPresenceReport() {
    // The pickup code and the activity TRAINING have to be known before the monitor and the
    // documents that use them.
    given(R"({"featureCodes":{"PICKUP_CALL":"8"},"richPresenceDefs":{"TRAINING":{}}})");
    call("p", "monitorPresence", R"({"buddyUri":["201","allUsers","blfpickup"]})");
  }

  // The body is inserted as JSON and not as a quoted string, so callers pass a complete object.
  void notify(std::string_view user, std::string_view body, std::string_view purpose = "") {
    sip("SubscriptionEvent", concat(R"({"subscription":"ACTIVE","buddy_uri":"sip:)", user,
                                    R"(@pbx.example","purpose":")", purpose, R"(","body":)", body, '}'));
  }

  Element presence(std::string_view content) {
    notify("201", concat(R"({"presence":{"@entity":"sip:201@pbx.example",)", content, "}}"));
    return lastReport("p", "Presence");
  }

  // The names of the reports that a dialog document causes.
  Texts dialogs(std::string_view user, std::string_view state, std::string_view list, std::string_view purpose = "") {
    // The entity stays 201 whichever user is given. That lets a test deliver news of the same
    // phone through several subscriptions.
    notify(
        user,
        concat(R"({"dialog-info":{"@entity":"sip:201@pbx.example","@state":")", state, R"(","dialog":[)", list, "]}}"),
        purpose);
    // Taking the progress also empties it, so each call returns only the names that its own
    // document caused.
    return takeProgress("p");
  }

  // The call ID and the tags are the same for every dialog, so two dialogs differ by their "@id"
  // while their reports carry the same callID.
  static std::string dialog(std::string_view id, std::string_view state,
                            std::string_view remote = "sip:300@pbx.example", std::string_view pickable = "true") {
    return concat(R"({"@id":")", id, R"(","@call-id":"c","@local-tag":"l","@remote-tag":"r","@direction":"Recipient",)",
                  R"("@x-pickable":")", pickable, R"(","state":")", state,
                  R"(","local":{"target":{"@uri":"sip:201@pbx.example;transport=tcp"}},)",
                  R"("remote":{"identity":{"@display":"Bo","#text":")", remote, R"("}}})");
  }
};

TEST_F(VoipPresenceReport, ShowsOneDocumentWhileARefreshShowsAllThatIsKnown) {
  // The activity "training" is matched to the defined TRAINING without regard to case. A
  // forwarding entry without a target is reported as "unknown" when it is active, and without a
  // destination when it is not.
  EXPECT_THAT(presence(R"("tuple":[{"status":{"@feature":"cfu","@state":"Active","basic":"open"},"contact":"sip:a"},
        {"status":{"@feature":"cfbn","@state":"inactive","basic":"closed"},"contact":"sip:b"}],
      "dm:person":{"subactivity":"inacall","r:activities":{"@until":"2030","r:other":"training","r:note":"n"}})"),
              Is(R"({"buddyUri":"sip:201@pbx.example","buddyNumber":"201","presenceStatus":"ONLINE",
      "basicPresence":"ONLINE","cfuEnabled":"true","cfuDestination":"unknown","cfbnEnabled":"false",
      "richPresence":{"activity":"TRAINING","activityLabel":"TRAINING","activityIcon":"TRAINING",
        "enhancedActivity":"IN_A_CALL","note":"n","validUntil":"2030","cfuTarget":"unknown"},
      "sipContact":"sip:a","stack":"VOIP"})"));
  // The tuple is now a single object instead of an array, and "person" has no prefix; both are
  // read alike. The activity ran out in 1970, so no richPresence is shown, and nothing of the
  // first document reappears.
  EXPECT_THAT(presence(R"("tuple":{"status":{"basic":"closed"}},"person":{"activities":{"@until":"1970","away":""}})"),
              Is(R"({"buddyUri":"sip:201@pbx.example","buddyNumber":"201","presenceStatus":"OFFLINE",
      "basicPresence":"OFFLINE","stack":"VOIP"})"));

  call("r", "refreshPresence");
  // The refresh merges both documents: OFFLINE comes from the second, the forwarding and the
  // contact from the first.
  EXPECT_THAT(
      lastReport("r", "Presence"),
      Has(R"({"presenceStatus":"OFFLINE","cfuEnabled":"true","sipContact":"sip:a","monitorTransactionID":"p"})"));
  // Naming a monitor that does not exist is no error: the refresh succeeds and reports nothing.
  call("r", "refreshPresence", R"({"transactionID":"q"})");
  EXPECT_THAT(takeProgress("r"), IsEmpty());
  EXPECT_EQ(resultOf("r"), "0");

  cancel("p");
  call("r", "refreshPresence");
  EXPECT_THAT(takeProgress("r"), IsEmpty());
}

TEST_F(VoipPresenceReport, FoldsTheDialogsIntoOneStatus) {
  // Each document is "full" and so replaces the dialogs of the row before. With one early and one
  // confirmed dialog the confirmed one wins, which gives BUSY and the number 400 instead of 300.
  for (const auto& [list, expected] : std::initializer_list<std::pair<std::string, const char*>>{
           {"", R"({"presenceStatus":"ONLINE","callStatePresence":"IDLE"})"},
           {dialog("a", "early"), R"({"presenceStatus":"RINGING","remoteNumber":"300","remoteDisplayName":"Bo"})"},
           {dialog("a", "early") + ',' + dialog("b", "confirmed", "sip:400@x"),
            R"({"presenceStatus":"BUSY","remoteNumber":"400"})"},
           {dialog("a", "trying", "sip:9@x;user=conference"),
            R"({"presenceStatus":"MEETING","callStatePresence":"BUSY","remoteIsConference":"true"})"},
       }) {
    EXPECT_THAT(dialogs("201", "full", list), ElementsAre("Presence"));
    EXPECT_THAT(lastReport("p", "Presence"), Has(expected));
  }
  // The table spells the value as a quoted "true", so its kind is checked separately.
  EXPECT_EQ(lastReport("p", "Presence").getChild("remoteIsConference").jsonKind(), JsonKind::Boolean);

  // An anonymous caller must leave no trace: the list has neither remoteNumber nor
  // remoteDisplayName. The user parameter is still passed on.
  dialogs("201", "partial", dialog("a", "confirmed", "sip:Anonymous@x;user=Phone"));
  EXPECT_THAT(childNames(lastReport("p", "Presence")), ElementsAre("buddyUri", "buddyNumber", "presenceStatus",
                                                                   "callStatePresence", "remoteUserParam", "stack"));
  // BLOCKED outranks the confirmed dialog that is still known from the step before, and the call
  // state falls to IDLE.
  EXPECT_THAT(presence(R"("tuple":{"status":{"basic":"blocked"}})"),
              Has(R"({"presenceStatus":"BLOCKED","callStatePresence":"IDLE"})"));
}

TEST_F(VoipPresenceReport, ADocumentOfNobodyOnlyGivesTheResult) {
  // Without a URI or an entity there is nobody to report on, but the notification still settles
  // the monitor. The state is spelt "Active" here, so its case does not matter.
  sip("SubscriptionEvent", R"({"subscription":"Active","body":{"presence":{},"dialog-info":{}}})");
  EXPECT_EQ(resultOf("p"), "0");
  EXPECT_THAT(takeProgress("p"), IsEmpty());
}

TEST_F(VoipPresenceReport, ARingingCallIsOfferedAndWithdrawnOnce) {
  // A ringing dialog that cannot be picked up changes the status but is not offered.
  EXPECT_THAT(dialogs("blfpickup", "full", dialog("a", "early", "sip:300@x", "false")), ElementsAre("Presence"));
  EXPECT_THAT(dialogs("blfpickup", "full", dialog("a", "early")), ElementsAre("Delivered", "Presence"));
  EXPECT_THAT(lastReport("p", "Delivered"),
              Is(R"({"callID":"c;local-tag=l;remote-tag=r","deviceID":"sip:201@pbx.example",
      "originatingUri":"sip:300@pbx.example","originatingNumber":"300","originatingDisplayName":"Bo",
      "destinationUri":"sip:201@pbx.example;transport=tcp","destinationNumber":"201",
      "alertingUri":"sip:201@pbx.example;transport=tcp","alertingNumber":"201",
      "callDirection":"INBOUND","pickup":"possible","stack":"VOIP"})"));
  // The same call now arrives through a second subscription. It is already on offer, so no second
  // Delivered may follow.
  EXPECT_THAT(dialogs("allUsers", "full", dialog("a", "early")), ElementsAre("Presence"));

  // The offer came through "blfpickup" and is withdrawn through "201", so offers belong to the
  // entity and not to the subscription that brought them.
  EXPECT_THAT(dialogs("201", "full", dialog("a", "terminated")), ElementsAre("ConnectionCleared", "Presence"));
  EXPECT_THAT(lastReport("p", "ConnectionCleared"), Has(R"({"deviceID":"sip:201@pbx.example"})"));
  EXPECT_THAT(dialogs("allUsers", "partial", dialog("a", "early")), ElementsAre("Delivered", "Presence"));
  // A full document that no longer lists the call ends it as well. With no dialog element to read
  // from, the report can give only the callID.
  EXPECT_THAT(dialogs("201", "full", ""), ElementsAre("ConnectionCleared", "Presence"));
  EXPECT_THAT(lastReport("p", "ConnectionCleared"), Is(R"({"callID":"c;local-tag=l;remote-tag=r","stack":"VOIP"})"));
}

TEST_F(VoipPresenceReport, APickupSubscriptionLeavesTheLampAlone) {
  dialogs("201", "full", dialog("a", "confirmed"));
  // Dialog "x" was never offered, so its end causes no ConnectionCleared.
  EXPECT_THAT(dialogs("201", "full", dialog("b", "early") + ',' + dialog("x", "terminated"), "pickup"),
              ElementsAre("Delivered"));
  // "b" is missing from this full list, which withdraws its offer. "a" ends here for pickup only,
  // so the refresh below still finds it BUSY from the first document.
  EXPECT_THAT(dialogs("201", "full", dialog("a", "terminated"), "pickup"), ElementsAre("ConnectionCleared"));
  call("r", "refreshPresence");
  EXPECT_THAT(lastReport("r", "Presence"), Has(R"({"presenceStatus":"BUSY"})"));
}

TEST_F(VoipPresenceReport, ACacheCleanupKeepsOrEndsTheOffers) {
  dialogs("allUsers", "full", dialog("a", "early") + ',' + dialog("b", "confirmed"));
  call("m", "modifyPresenceMonitor", R"({"transactionID":"p","cleanupCache":"BLF"})");
  call("r", "refreshPresence");
  // Before the cleanup the confirmed "b" would have made this BUSY. RINGING shows that "b" was
  // dropped while the offered "a" was kept.
  EXPECT_THAT(lastReport("r", "Presence"), Has(R"({"presenceStatus":"RINGING"})"));

  // Adding "pickup" gives up the offers too. Each is withdrawn with a report, and then nothing is
  // left to refresh. The value is accepted in either case.
  call("m", "modifyPresenceMonitor", R"({"transactionID":"p","cleanupCache":"blf+pickup"})");
  EXPECT_THAT(takeProgress("p"), ElementsAre("ConnectionCleared"));
  call("r", "refreshPresence");
  EXPECT_THAT(takeProgress("r"), IsEmpty());
}

TEST_F(VoipPresenceReport, ACallJustSentToTheEntityIsOfferedAsATransfer) {
  // The first target matches 201 by its user part although the host differs. The second matches
  // through pickupUri, its destination being "9".
  for (const auto* target :
       {R"("destinationUri":"sip:201@other.example")", R"("destinationUri":"9","pickupUri":"201")"}) {
    call("d", "deflectCall", concat(R"({"callID":"x",)", target, '}'));
    dialogs("allUsers", "full", dialog("a", "early"));
    EXPECT_THAT(lastReport("p", "Delivered"), Has(R"({"pickup":"transfer"})")) << target;
    // The offer must be withdrawn first, or the next ringing dialog might not count as a new one.
    dialogs("allUsers", "full", "");

    // After 5 s the deflection no longer counts, so a new call to the same entity is an ordinary
    // pickup again.
    advance(5s);
    dialogs("allUsers", "full", dialog("b", "early"));
    EXPECT_THAT(lastReport("p", "Delivered"), Has(R"({"pickup":"possible"})"));
  }
}

}  // namespace
}  // namespace pal::test
