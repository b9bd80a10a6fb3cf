// An event channel whose request meets an expired authentication cookie.
#include "support/rest_test.hpp"

namespace pal::test {
namespace {

using ChannelRenewal = RestTest;

TEST_F(ChannelRenewal, AMonitorThatJoinsMeanwhileKeepsItsFilter) {
  giveAuthCookie(0ms);
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  call("meetings", "monitorMeetings");
  succeed(R"({"token":"SECRET-new"})", "calls");
  EXPECT_THAT(lastRequest().headers, Contains("X-Ostrel-AuthToken: SECRET-new"));
  EXPECT_THAT(childNames(lastRequest().body.getChild("filters")), ElementsAre("ctifilter", "meetingfilter"));
}

// Meanwhile the joiner's filters wait in the owner's channel request, so that the only answer due is the token's.
TEST_F(ChannelRenewal, EachAnswerMeetsItsOwnRequest) {
  giveAuthCookie(0ms);
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  call("meetings", "monitorMeetings");
  EXPECT_THAT(takeRequests(), ElementsAre("GET user/authToken?cookieEnabled=false"));

  succeed(R"({"token":"SECRET-new","expiresOn":1700003600000})", "calls");
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));

  respond(R"({"accepted":true})", "calls");
  EXPECT_THAT(section("identification").getChild("restCookies"),
              Is(R"({"X-Ostrel-AuthToken":{"token":"SECRET-new","expiresOn":"2023-11-14T23:13:20.000Z",
                                           "expiresOnMillis":"1700003600000"}})"));
  advance(7 * 24h - 1ms);
  EXPECT_THAT(takeProgress("meetings"), IsEmpty());
  advance(1ms);
  EXPECT_THAT(takeProgress("meetings"), ElementsAre("MonitorLost", "MonitorRestart"));
}

// The loss takes the renewal's answer, so the request that waited for it would never go out.
TEST_F(ChannelRenewal, ALossDuringTheRenewalReattachesWithoutIt) {
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  respond(R"({"accepted":true})", "calls");
  giveAuthCookie(0ms);
  advance(7 * 24h);
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT", "GET user/authToken?cookieEnabled=false"));
  advance(90s + 1s);
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));
  EXPECT_THAT(takeProgress("calls"), ElementsAre("MonitorLost", "MonitorRestart", "MonitorLost", "MonitorRestart"));
}

// The channel's request and the owner's renewal await their answers at once, and each answer meets its own.
TEST_F(ChannelRenewal, TheChannelsAcceptanceAndTheRenewalsAnswerMeetTheirOwnRequests) {
  struct Order {
    const char* name;
    bool acceptance_first;
  };
  for (const auto& order : {Order{"acceptance first", true}, Order{"token first", false}}) {
    SCOPED_TRACE(order.name);
    restartAttached();
    call("calls", "monitorCalls", R"({"stack":"REST"})");
    giveAuthCookie(0ms);
    call("meetings", "monitorMeetings");
    EXPECT_THAT(takeRequests(), ElementsAre("TEXT", "GET user/authToken?cookieEnabled=false"));

    constexpr std::string_view kToken =
        R"({"resultCode":"SUCCESS","result":{"token":"SECRET-new","expiresOn":1700003600000}})";
    if (order.acceptance_first) {
      // Answers that come in the order of their requests need not say where they come from.
      respond(R"({"accepted":true})", "calls");
      respond(kToken, "calls");
    } else {
      play(concat(R"({"from":"velmor_ostrel","name":"on_response","origin":"request","to":"calls","body":)", kToken,
                  '}'));
      accept("calls");
    }
    EXPECT_THAT(section("identification").getChild("restCookies"),
                Is(R"({"X-Ostrel-AuthToken":{"token":"SECRET-new","expiresOn":"2023-11-14T23:13:20.000Z",
                                             "expiresOnMillis":"1700003600000"}})"));
    EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));
    EXPECT_THAT(lastRequest().headers, Contains("X-Ostrel-AuthToken: SECRET-new"));
    EXPECT_THAT(childNames(lastRequest().body.getChild("filters")), ElementsAre("ctifilter", "meetingfilter"));

    call("q", "getAvailableAddressBookNames");
    EXPECT_THAT(lastRequest().headers, Contains("X-Ostrel-AuthToken: SECRET-new"));
    // The acceptance re-armed the watch on the channel, and did so once.
    advance(7 * 24h - 1ms);
    EXPECT_THAT(takeProgress("calls"), IsEmpty());
    advance(1ms);
    EXPECT_THAT(takeProgress("calls"), ElementsAre("MonitorLost", "MonitorRestart"));
  }
}

// A request that the channel sends again awaits its answer like the opening: an acceptance that does not say where it
// comes from meets the join's request, which went out before the renewal, and re-arms the watch on the channel.
TEST_F(ChannelRenewal, AnAcceptanceMeetsTheRequestOfAJoinRatherThanALaterRenewal) {
  giveAuthCookie(60s);
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  respond(R"({"accepted":true})", "calls");
  advance(30s);
  call("meetings", "monitorMeetings");
  advance(29s);
  call("data", "monitorClientData", R"({"applications":{"application":"phone"}})");
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT", "TEXT", "GET user/authToken?cookieEnabled=false"));

  respond(R"({"accepted":true})", "calls");
  respond(R"({"resultCode":"SUCCESS","result":{"token":"SECRET-new","expiresOn":1700003600000}})", "calls");
  EXPECT_THAT(section("identification").getChild("restCookies"),
              Is(R"({"X-Ostrel-AuthToken":{"token":"SECRET-new","expiresOn":"2023-11-14T23:13:20.000Z",
                                           "expiresOnMillis":"1700003600000"}})"));
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));
  EXPECT_THAT(lastRequest().headers, Contains("X-Ostrel-AuthToken: SECRET-new"));

  advance(7 * 24h - 59s);
  EXPECT_THAT(takeProgress("calls"), IsEmpty());
  advance(59s);
  EXPECT_THAT(takeProgress("calls"), ElementsAre("MonitorLost", "MonitorRestart"));
}

// The re-attach sends the channel's request without waiting for the renewal, whose answer then only renews the token.
TEST_F(ChannelRenewal, ARenewalThatOutlivesTheLossStillStoresItsToken) {
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  accept("calls");
  giveAuthCookie(0ms);
  advance(7 * 24h);
  advance(90s + 1s);
  EXPECT_THAT(takeRequests(), ElementsAre("TEXT", "GET user/authToken?cookieEnabled=false", "TEXT"));
  succeed(R"({"token":"SECRET-new"})", "calls");
  EXPECT_EQ(resultOf("calls"), "pending");
  EXPECT_THAT(takeRequests(), IsEmpty());
  call("q", "getAvailableAddressBookNames");
  EXPECT_THAT(lastRequest().headers, Contains("X-Ostrel-AuthToken: SECRET-new"));
}

TEST_F(ChannelRenewal, AfterAnUnsentRenewalTheChannelsAnswerIsNoToken) {
  call("calls", "monitorCalls", R"({"stack":"REST"})");
  giveAuthCookie(0ms);
  returns("velmor_ostrel.submit", {-1});
  call("meetings", "monitorMeetings");
  respond(R"({"accepted":true})", "calls");
  EXPECT_EQ(resultOf("calls"), "pending");
  EXPECT_THAT(callsOf("pal.delayRequestsAfter"), IsEmpty());
}

// The owner's cancel is its own: what the channel needs for the others still goes out, the renewal too.
TEST_F(ChannelRenewal, AnOwnerThatWasCancelledStillRenewsForTheMonitorsThatShareItsChannel) {
  for (const auto* stop : {"cancel", "stopMonitor"}) {
    SCOPED_TRACE(stop);
    restartAttached();
    giveAuthCookie();
    call("m1", "monitorCalls", R"({"stack":"REST"})");
    accept("m1");
    // The server accepts the requests that the join and the leave send.
    call("m2", "monitorMeetings");
    accept("m1");
    std::string_view(stop) == "cancel" ? cancel("m1") : call("s", "stopMonitor", R"({"stack":"REST"})");
    accept("m1");
    giveAuthCookie(0ms);
    takeRequests();

    call("m3", "monitorClientData", R"({"applications":{"a":"all"}})");
    EXPECT_THAT(takeRequests(), ElementsAre("GET user/authToken?cookieEnabled=false"));
    succeed(R"({"token":"SECRET-new","expiresOn":1700003600000})", "m1");
    EXPECT_THAT(takeRequests(), ElementsAre("TEXT"));
    EXPECT_THAT(lastRequest().headers, Contains("X-Ostrel-AuthToken: SECRET-new"));
    EXPECT_THAT(childNames(lastRequest().body.getChild("filters")), ElementsAre("meetingfilter", "clistoragefilter"));

    message(R"({"events":[{"name":"CLI_STORAGE","action":"PUT"}]})", "m1");
    EXPECT_THAT(takeProgress("m3"), Contains("ClientDataChanged"));
  }
}

}  // namespace
}  // namespace pal::test
