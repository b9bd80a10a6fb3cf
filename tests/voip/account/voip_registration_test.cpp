/*
 * Drives monitorCalls, stopMonitor and modifyMonitor through registration: the test sets what
 * pjsip.register returns, injects registrar events and advances a simulated clock. The return
 * value and the event both steer a monitor, the former through retries, the latter by completing
 * it, losing it or bringing it back. Monitors of the user's own address register directly, while
 * one for another device first fetches that device's password from the REST server.
 */
#include "support/voip_call_test.hpp"

namespace pal::test {
namespace {

// A return value of pjsip.register that the monitor answers with timed retries; once these are
// used up it appears as E171001.
constexpr int kBusy = -171001;

class VoipRegistration : public VoipCallTest {
 protected:
  void start() { call("m", "monitorCalls", R"({"monitorUri":"ann@pbx"})"); }
  void stop() { call("s", "stopMonitor", R"({"monitorUri":"ann@pbx"})"); }
  // An event without acc_id reaches the monitor too, which most tests here make use of.
  void registrar(std::string_view event) { sip("RegistrationEvent", event); }
};

TEST_F(VoipRegistration, RegistersLosesAndRegains) {
  given(R"({"identification":{"sharingInstance":"i1"}})");
  call("m", "monitorCalls", R"({"monitorUri":"ann@pbx","expectedCall":{"id":"x"}})");
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.listen", "pjsip.register"));
  EXPECT_THAT(argumentOf("register"), Is(R"({"renew":"true","expectedCall":{"id":"x"},"sharingInstance":"i1"})"));

  // This refusal names another account, so the monitor stays pending and reports nothing.
  registrar(R"({"acc_id":2,"status":403})");
  // The wake-up time does not grow with the expiration: 6 seconds give 2000 ms here, and 5 seconds
  // give 2500 ms further down.
  registrar(R"({"acc_id":1,"status":200,"expiration":6,"transport":"WSS","existingCall":{"id":"x"}})");
  const auto answer =
      Is(R"({"expires":6,"msToWakeup":2000,"tlsActive":true,"existingCall":{"id":"x"},"stack":"VOIP"})");
  EXPECT_EQ(resultOf("m"), "0");
  EXPECT_THAT(answerOf("m"), answer);
  EXPECT_THAT(lastReport("m", "MonitorActive"), answer);

  registrar(R"({"status":503,"reason":"Network unreachable"})");
  EXPECT_THAT(lastReport("m", "MonitorLost"), Is(R"({"expires":0,"cause":"Network unreachable","stack":"VOIP"})"));
  // The monitor is lost already, so a second failure is passed on as a RegistrationEvent without
  // another MonitorLost. The unreadable expiration does no harm to that.
  registrar(R"({"status":403,"expiration":"soon"})");
  EXPECT_THAT(takeProgress("m"), ElementsAre("MonitorActive", "RegistrationEvent", "MonitorLost", "RegistrationEvent"));
  // The network check falls due exactly 1500 ms after the loss, and two failures in a row cause a
  // single one.
  advance(1499ms);
  EXPECT_THAT(takeCalls(), IsEmpty());
  advance(1ms);
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.check_network"));

  registrar(R"({"status":200,"expiration":5,"receivedChanged":true})");
  EXPECT_THAT(lastReport("m", "MonitorActive"), Is(R"({"expires":5,"msToWakeup":2500,"stack":"VOIP"})"));
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.check_network"));
}

TEST_F(VoipRegistration, GivesUpAfterSixRetries) {
  // Seven refusals cover the first attempt and six retries. The retries are 1500 ms apart, so the
  // last one fails at 6 * 1500 = 9000 ms.
  returns("pjsip.register", {kBusy, kBusy, kBusy, kBusy, kBusy, kBusy, kBusy});
  start();
  advance(8999ms);
  EXPECT_EQ(resultOf("m"), "pending");
  advance(1ms);
  EXPECT_EQ(resultOf("m"), "E171001: Failure 171001");
  EXPECT_THAT(live(), IsEmpty());

  begin();
  start();
  // A 200 with expiration 0 grants no registration and counts as a failure. Such an event triggers
  // the next attempt without any delay: the first register comes from start(), six more from the
  // first six events, and the seventh event ends the monitor.
  for (int i = 0; i < 7; ++i) registrar(R"({"status":200,"reason":"OK","expiration":0})");
  EXPECT_EQ(callsOf("pjsip.register").size(), 7U);
  EXPECT_EQ(resultOf("m"), "Error 200 OK");
}

TEST_F(VoipRegistration, NoRetryFollowsARefusalButTheMonitorCanRecover) {
  returns("pjsip.register", {kBusy});
  start();
  // The refusal arrives while a retry is waiting and cancels it, so register has still been called
  // once after 1500 ms. The result ends in a space because the event has no reason.
  registrar(R"({"status":403})");
  EXPECT_EQ(resultOf("m"), "Error 403 ");
  advance(1500ms);
  EXPECT_EQ(callsOf("pjsip.register").size(), 1U);

  // The failed monitor still listens and becomes active again, even with an expiration too large
  // for any integer type.
  registrar(R"({"status":200,"expiration":"9999999999999999999999999999999999999999"})");
  EXPECT_THAT(takeProgress("m"), ElementsAre("RegistrationEvent", "MonitorActive"));
}

TEST_F(VoipRegistration, StopCancelsOnlyTheMonitorsOfItsUri) {
  // The returned account ids tie the transactions together: "m" gets 3 and "other" gets 4, so
  // stopping ann@pbx unregisters acc_id 3 and leaves 4 alone.
  returns("pjsip.register", {3, 4, 3, kBusy});
  start();
  call("other", "monitorCalls", R"({"monitorUri":"bob@pbx"})");
  stop();
  EXPECT_THAT(callsOf("pjsip.register").at(2).argument, Is(R"({"renew":"false","acc_id":3})"));
  EXPECT_EQ(resultOf("m"), "0");

  // A 200 that still grants 60 seconds is no end of the registration, so the stop keeps waiting.
  // The 408 does end it, and the stop succeeds with that status in its answer.
  registrar(R"({"acc_id":3,"status":200,"expiration":60})");
  EXPECT_EQ(resultOf("s"), "pending");
  registrar(R"({"acc_id":3,"status":408,"reason":"Timeout"})");
  EXPECT_EQ(resultOf("s"), "0");
  EXPECT_THAT(answerOf("s"), Is(R"({"sipStatus":"408 Timeout","stack":"VOIP"})"));
  advance(500ms);
  EXPECT_THAT(live(), ElementsAre("other"));
}

TEST_F(VoipRegistration, StopWithoutAnEvent) {
  // A return of 16 answers the stop at once with moreInstances. A negative one is not reported as
  // such: the stop waits for an event and ends with TIMEOUT after 2500 ms.
  returns("pjsip.register", {16, -5});
  stop();
  EXPECT_THAT(answerOf("s"), Is(R"({"moreInstances":"true","stack":"VOIP"})"));
  advance(2500ms);

  stop();
  EXPECT_EQ(resultOf("s"), "pending");
  advance(2500ms);
  EXPECT_EQ(resultOf("s"), "TIMEOUT");
  EXPECT_THAT(answerOf("s"), Is(R"({"stack":"VOIP"})"));

  stop();
  cancel("s");
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipRegistration, ModifyChangesEveryMonitor) {
  call("x", "modifyMonitor", R"({"monitorUri":"any"})");
  EXPECT_EQ(resultOf("x"), "ENOENT: No such monitor");

  monitor(R"("autoDecline":"true")");
  // Setting autoAnswer to "false" also ends the autoDecline the monitor began with: the incoming
  // call below is neither answered nor declined.
  call("x", "modifyMonitor", R"({"monitorUri":"any","autoAnswer":"false"})");
  EXPECT_EQ(resultOf("x"), "0");
  news("A", "INCOMING", R"("role":"UAS")", "IncomingCallEvent");
  EXPECT_THAT(takeCalls(), IsEmpty());
}

class VoipDeviceRegistration : public VoipCallTest {
 protected:
  VoipDeviceRegistration() {
    // Device 7 has an address of its own, whereas the address of device 8 is the main number,
    // which registers like the user's own.
    given(R"({"server":{"sipProxy":"pbx","restServerUrl":"https://pbx/rest"},"provisioning":{"MainNumber":"4930200"},
              "user":{"sipUri":"200@pbx","devices":{"device":[{"id":"7","sipUri":"desk@pbx"},
                                                              {"id":"8","sipUri":"4930200@pbx"}]}}})");
    // The monitor starts here, so each test begins with the password request of "m" still open.
    call("m", "monitorCalls", R"({"monitorUri":"desk@pbx"})");
  }

  void deviceArrives() { succeed(R"({"id":"7","sipUri":"desk@pbx","plainPassword":"SECRET"})", "m"); }
};

TEST_F(VoipDeviceRegistration, UsesTheDevicesOwnPasswordWithoutRetries) {
  // With the device's own account a busy return is final: the result is there without the clock
  // moving.
  returns("pjsip.register", {kBusy});
  deviceArrives();
  EXPECT_THAT(argumentOf("register"), Is(R"({"renew":"true","account":{"id":"sip:desk@pbx",
      "cred_info":{"realm":"*","username":"desk","password":"SECRET"}}})"));
  EXPECT_EQ(resultOf("m"), "E171001: Failure 171001");

  // The main number needs no account and no password, so the request for device 7 remains the
  // single one.
  call("main", "monitorCalls", R"({"monitorUri":"4930200@pbx"})");
  EXPECT_THAT(argumentOf("register"), Is(R"({"renew":"true"})"));
  EXPECT_THAT(takeRequests(), ElementsAre("GET dev/7?plainPwd=true"));
}

TEST_F(VoipDeviceRegistration, FailsWithoutAPassword) {
  succeed(R"({"id":"7","sipUri":"desk@pbx"})");
  EXPECT_EQ(resultOf("m"), "ENODEV");
}

TEST_F(VoipDeviceRegistration, AStopOvertakesThePassword) {
  call("s", "stopMonitor", R"({"monitorUri":"desk@pbx"})");
  EXPECT_THAT(answerOf("m"), Is(R"({"stack":"VOIP"})"));
  // The password comes after the stop has completed "m" and must not register the device again.
  // The one register call is that of the stop, which names the account by its address because no
  // acc_id was ever obtained.
  deviceArrives();
  EXPECT_EQ(callsOf("pjsip.register").size(), 1U);
  EXPECT_THAT(argumentOf("register"), Is(R"({"renew":"false","account":{"id":"sip:desk@pbx"}})"));
  EXPECT_THAT(live(), ElementsAre("s"));
}

}  // namespace
}  // namespace pal::test
