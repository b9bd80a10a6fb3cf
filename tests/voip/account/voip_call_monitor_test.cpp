/*
 * Starts the monitor transaction "m", injects call events and compares the progress reports and
 * primitives that follow. An event for one call id becomes one or more named reports, which
 * lastReport() reads one at a time and takeProgress() lists in order. What earlier events and the
 * transaction "c" revealed about a call shows up in later reports, so the order of events within a
 * test matters.
 */
#include "support/voip_call_test.hpp"

namespace pal::test {
namespace {

class VoipCallMonitor : public VoipCallTest {
 protected:
  // The default names account 1, which the monitor follows. The first test sends acc_id 2 instead
  // and expects no report.
  void incoming(std::string_view members = R"("acc_id":1)") { news("A", "INCOMING", members, "IncomingCallEvent"); }
};

TEST_F(VoipCallMonitor, ReportsAnIncomingCall) {
  // The set-up leaves out the "rest" stack, so the call has to be reported although
  // queryCallInfo3rdParty asks for a lookup.
  begin({.without = {"rest"}});
  monitor(R"("autoAnswer":"200","queryCallInfo3rdParty":"true")");
  incoming(R"("acc_id":2)");
  EXPECT_THAT(takeProgress("m"), IsEmpty());

  // The remote number is reported in two forms: 0891234567 becomes +49891234567, and
  // originatingNational keeps the form with the leading zero. The collabSession of this event is
  // also remembered for call A.
  incoming(R"("remote_uri":"sip:0891234567@pbx","remote_display_name":"Eve","local_uri":"sip:300@pbx","transport":"tcp",
              "callinfo":{"a":"b"},"rem_sdp_vid_cnt":1,"collabSession":"SECRET","otherInstance":"i2")");
  EXPECT_THAT(lastReport("m", "IncomingCall"), Is(R"({"callID":"A","deviceID":"sip:200@pbx",
      "destinationUri":"sip:300@pbx","destinationNumber":"300","originatingUri":"sip:+49891234567@pbx",
      "originatingNumber":"+49891234567","originatingNational":"0891234567","originatingDisplayName":"Eve",
      "localUri":"sip:300@pbx","localNumber":"300","localUriHint":"localUri is obsolete ... use destinationUri instead",
      "autoAnswer":"done","cause":"normal","callDirection":"INBOUND","tlsActive":"false","callinfo":{"a":"b"},
      "videoRemote":"1","collaboration":{"sessionKey":"SECRET"},"otherInstance":"i2","stack":"VOIP"})"));

  // With autoAnswer "Done" the call counts as answered already, so it is taken over with
  // feedback_call_state, which carries the session key learned from the event above. B comes
  // without that mark and gets an ordinary 200 OK.
  call("c", "answerCall", R"({"callID":"A","autoAnswer":"Done"})");
  EXPECT_THAT(argumentOf("feedback_call_state"), Has(R"({"X-CollabSession":"SECRET"})"));
  call("d", "answerCall", R"({"callID":"B"})");
  EXPECT_THAT(argumentOf("answer_call"), Is(R"({"call_id":"B","code":"200","reason":"OK"})"));
}

TEST_F(VoipCallMonitor, AddsTheServersCallInformation) {
  given(R"({"server":{"sipProxy":"pbx","restServerUrl":"https://pbx/rest"}})");
  monitor(R"("queryCallInfo3rdParty":"true")");
  incoming();
  // The reply is filtered and ordered: text1 and text2 are passed on, and the member "other" is
  // dropped.
  succeed(R"({"text2":"VIP","other":"x","text1":"Acme"})");
  EXPECT_THAT(lastReport("m", "CallInfo3rdParty"), Is(R"({"callid":"A","text1":"Acme","text2":"VIP","stack":"VOIP"})"));
}

TEST_F(VoipCallMonitor, AnswersAutomatically) {
  // Each row gives a policy, the report it leads to and the answer sent. "true" merely rings with
  // 180, and "200" accepts. A refusal is reported as Delivered, not IncomingCall, and is what
  // carries the X-Feature header. In the last row both policies are set and the decline wins: "603
  // No" is split into code 603 and reason "No".
  for (const auto& [policy, name, sent] : std::initializer_list<std::array<const char*, 3>>{
           {R"("autoAnswer":"true")", "IncomingCall", R"("code":180)"},
           {R"("autoAnswer":"200")", "IncomingCall", R"("code":200)"},
           {R"("autoAnswer":"486")", "Delivered", R"("code":486,"X-Feature":"DND")"},
           {R"("autoDecline":"1")", "Delivered", R"("code":480,"reason":"Temporarily Unavailable","X-Feature":"DND")"},
           {R"("autoDecline":"603 No","autoAnswer":"200")", "Delivered",
            R"("code":603,"reason":"No","X-Feature":"DND")"},
       }) {
    begin();
    monitor(concat(policy, R"(,"autoDeclineFeature":"DND")"));
    incoming();
    EXPECT_THAT(takeProgress("m"), ElementsAre(name)) << policy;
    EXPECT_THAT(argumentOf("answer_call"), Is(concat(R"({"call_id":"A",)", sent, '}'))) << policy;
  }
}

TEST_F(VoipCallMonitor, TellsWhereACallHasBeen) {
  monitor();
  // When the report has no history, getChild() gives an element that converts to false, which the
  // "FW:" case relies on.
  const auto history = [&](std::string_view members) {
    incoming(members);
    return lastReport("m", "IncomingCall").getChild("history");
  };
  // The prefix "CQ:400" in the display name stands for an earlier attempt at 400, so the monitor
  // lists that one first with index 1 and this device second with index 2. "Fwd:" is understood as
  // well, whereas "FW:" yields no history.
  EXPECT_THAT(history(R"("remote_display_name":"Eve CQ:400")"), Is(R"({"callAttempt":[
      {"index":1,"destinationUri":"sip:400@pbx","destinationNumber":"400","sipStatus":"301 CQ"},
      {"index":2,"destinationUri":"sip:200@pbx","destinationNumber":"200"}]})"));
  EXPECT_THAT(history(R"("remote_display_name":"Fwd:400")"), Has(R"({"callAttempt":{"sipStatus":"302 Fwd"}})"));
  EXPECT_FALSE(history(R"("remote_display_name":"FW:400")"));
  // A history in the event outranks the "CQ:400" of the display name. Its entry with nothing but a
  // target_uri gives no attempt, and the one that remains is reported as a plain object instead of
  // an array.
  EXPECT_THAT(history(R"("remote_display_name":"CQ:400","history":{"entry":[{"target_uri":"sip:1@pbx"},
      {"index":"1.1","target_uri":"sip:q@pbx","cause":302,"text":"Moved","cq-wait-time":9,"cq-agent-name":"Al"}]})"),
              Is(R"({"callAttempt":{"index":"1.1","destinationUri":"sip:q@pbx","sipStatus":"302 Moved",
                     "callQueue":{"waitTime":9,"agent-name":"Al"}}})"));
}

TEST_F(VoipCallMonitor, FollowsEveryCallOfTheAccount) {
  monitor();
  call("c", "makeCall", R"({"destinationUri":"201"})");
  news("A", "CALLING", R"("last_status":0)");
  EXPECT_THAT(lastReport("m", "Originated"),
              Has(R"({"cause":"normal","relatedTransaction":{"transactionID":"c","method":"makeCall"}})"));
  news("A", "CALLING", R"("last_status":181,"reason_text":"Forwarded")");
  news("A", "EARLY", R"("last_status":183)");
  // One event can lead to two reports: this is the first confirmation of the call and it is on
  // hold already, so Established and Held both follow.
  news("A", "CONFIRMED", R"("media_status":"LOCAL_HOLD","referred_by":"x","audio_protocol":"RTP/SAVP")");
  EXPECT_THAT(lastReport("m", "Held"), Is(R"({"callID":"A","deviceID":"sip:200@pbx","originatingUri":"sip:200@pbx",
      "originatingNumber":"200","destinationUri":"sip:201@pbx","destinationNumber":"201","answeringUri":"sip:201@pbx",
      "answeringNumber":"201","cause":"transfer","holdingUri":"sip:200@pbx","holdingNumber":"200",
      "holdingParty":"local","srtpActive":"true","relatedTransaction":{"transactionID":"c","method":"makeCall"},
      "stack":"VOIP"})"));
  // B was not placed by "c", yet the monitor reports it as Established. C arrives as INCOMING
  // without being an IncomingCallEvent and is passed on under the event's own name.
  media("B", "ACTIVE");
  media("A", "ACTIVE");
  news("C", "INCOMING");
  EXPECT_THAT(takeProgress("m"), ElementsAre("Originated", "Diverted", "Delivered", "Established", "Held",
                                             "Established", "Retrieved", "CallStateEvent"));
}

TEST_F(VoipCallMonitor, NamesTheReleasingParty) {
  monitor();
  // The transaction's role and the status tell who ended the call. A 486 to our INVITE comes from
  // the other side (201), but a 487 means that our side (200) gave up. As UAS, a 603 to an INVITE
  // is our refusal, and a BYE is theirs. Without a current_transaction, as with the 408, no party
  // is named.
  for (const auto& [members, releasing] : std::initializer_list<std::array<const char*, 2>>{
           {R"("last_status":486,"current_transaction":{"method":"INVITE","role":"UAC"})", "201"},
           {R"("last_status":487,"current_transaction":{"method":"INVITE","role":"UAC"})", "200"},
           {R"("last_status":603,"role":"UAS","current_transaction":{"method":"INVITE","role":"UAS"})", "200"},
           {R"("last_status":200,"current_transaction":{"method":"BYE","role":"UAS"})", "201"},
           {R"("last_status":408)", ""},
       }) {
    news("A", "DISCONNECTED", members);
    EXPECT_EQ(lastReport("m", "ConnectionCleared").getChild("releasingNumber").textView(), releasing) << members;
  }
}

TEST_F(VoipCallMonitor, ReportsAReplacingCall) {
  monitor();
  const auto* const replacement = R"({"replaced_call":{"call_id":"A"},
      "new_call":{"call_id":"B","acc_uri":"sip:200@pbx","remote_uri":"sip:202@pbx","role":"UAS","transport":"TLS"}})";
  // No transaction follows A yet, so "replaces" holds just its call and device ids.
  sip("ReplacedCallEvent", replacement);
  EXPECT_THAT(lastReport("m", "Delivered"), Is(R"({"callID":"B","deviceID":"sip:200@pbx","destinationUri":"sip:200@pbx",
      "destinationNumber":"200","originatingUri":"sip:202@pbx","originatingNumber":"202","autoAnswer":"done",
      "cause":"transfer","callDirection":"INBOUND","replaces":{"callID":"A","deviceID":"sip:200@pbx"},"stack":"VOIP"})"));

  // Now "c" follows A, so the same event also yields A's answering number and the related
  // transaction, and "c" itself hears of the transfer.
  establish();
  sip("ReplacedCallEvent", replacement);
  EXPECT_THAT(lastReport("m", "Delivered"),
              Has(R"({"replaces":{"answeringNumber":"201"},"relatedTransaction":{"transactionID":"c"}})"));
  EXPECT_THAT(takeProgress("c"), ElementsAre("Transferred"));
}

}  // namespace
}  // namespace pal::test
