/*
 * Follows a call from the request that places, answers or adopts it to its disconnection. The
 * transaction first recognises its call by the index from make_call or by a given call id, then
 * turns state and media events into progress reports. Confirmation completes the answer, but the
 * transaction stays live and keeps reporting until the call ends. Tones, cancellation and
 * replacement by another call depend on the state gathered so far.
 */
#include "support/voip_call_test.hpp"

namespace pal::test {
namespace {

class VoipCall : public VoipCallTest {
 protected:
  void dial(std::string_view members = R"("destinationUri":"201")") {
    call("c", "makeCall", concat('{', members, '}'));
  }
  // The tone of the most recent pjsip.tone call, "off" included.
  Text lastTone() const { return argumentOf("tone").getChildText("tone"); }
};

TEST_F(VoipCall, FromDiallingToClearing) {
  dial();
  // The dialled call has index 0, so news with the index 5 belong to another call and are ignored.
  // The two Originated reports below come from the statuses 0 and 407.
  news("X", "CALLING", R"("id":5)");
  news("A", "CALLING", R"("last_status":0)");
  news("A", "CALLING", R"("last_status":407)");
  news("A", "EARLY", R"("last_status":180)");
  EXPECT_THAT(lastReport("c", "Delivered"), Has(R"({"localProgressTone":"ringback"})"));
  EXPECT_EQ(resultOf("c"), "pending");

  // The asserted identity replaces the dialled one as the answering party, so 202 answers although
  // the destination remains 201.
  news("A", "CONFIRMED", R"("media_status":"ACTIVE","transport":"TLS","asserted_uri":"sip:202@pbx",
      "asserted_display_name":"Cy","videoWindows":{"w":1},"video_decoder_frame_width":640,"video_decoder_frame_rate":25,
      "video_rxpayload":"VP8","audioRxStatistics":{"packets":1},"average_rxlevel":-9,"myInstance":"i")");
  // The answer and the Established report begin alike. The string is left open here, and each use
  // appends its own members and the closing brace. The report goes further than the answer, with
  // the connected party and the media statistics.
  const auto* const record =
      R"({"destinationUri":"sip:201@pbx","destinationNumber":"201","originatingUri":"sip:200@pbx",
      "originatingNumber":"200","callID":"A","deviceID":"sip:200@pbx","cause":"normal","callDirection":"OUTBOUND",
      "alertingUri":"sip:201@pbx","alertingNumber":"201","answeringUri":"sip:202@pbx","answeringNumber":"202",
      "tlsActive":"true",)";
  EXPECT_EQ(resultOf("c"), "SUCCESS");
  EXPECT_THAT(answerOf("c"), Is(concat(record, R"("videoWindows":{"w":1},"videoDecoderFrameRate":25})")));
  EXPECT_THAT(lastReport("c", "Established"), Is(concat(record, R"("connectedUri":"sip:202@pbx","connectedNumber":"202",
      "connectedDisplayName":"Cy","videoWindows":{"w":1},"videoDecoderFrameRate":25,"averageRxLeveldB":-9,
      "audioRxStatistics":{"packets":1},"videoRxPayload":"VP8","myInstance":"i","stack":"VOIP"})")));

  // A late EARLY after the confirmation does not lead back to Delivered.
  news("A", "EARLY", R"("last_status":183)");
  // Statistics that mention the state DISCONNECTED are passed on but do not end the call; the
  // state event after them does.
  news("A", "DISCONNECTED", R"("rtt":3)", "CallMediaStatisticsEvent");
  news("A", "DISCONNECTED", R"("last_status":200,"current_transaction":{"role":"UAS"})");
  EXPECT_THAT(takeProgress("c"), ElementsAre("Originated", "Originated", "Delivered", "Established",
                                             "CallMediaStatistics", "ConnectionCleared"));
  // With status 200 and the role UAS the other side hung up, so this side hears a busy tone for
  // 2800 ms.
  EXPECT_THAT(lastReport("c", "ConnectionCleared"), Has(R"({"releasingNumber":"201","localProgressTone":"busy"})"));
  EXPECT_FALSE(lastReport("c", "ConnectionCleared").hasChild("videoWindows"));
  EXPECT_THAT(argumentOf("tone"), Is(R"({"id":0,"tone":"busy","duration":2800})"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipCall, TheLateNewsOfAnotherCallWithItsIndexDoesNotLeadItAstray) {
  dial();
  // These statistics have the index of the new call but come from an earlier one. If they were
  // taken for the dialled call, the transaction would follow "old" and miss A.
  news("old", "DISCONNECTED", R"("rtt":3)", "CallMediaStatisticsEvent");
  media("A", "ACTIVE");
  EXPECT_EQ(resultOf("c"), "SUCCESS");

  // A media state event with DISCONNECTED does end the call, in contrast to the statistics above.
  news("A", "DISCONNECTED", R"("media_status":"NONE")", "CallMediaStateEvent");
  EXPECT_THAT(takeProgress("c"), ElementsAre("Established", "ConnectionCleared"));
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(VoipCall, AConsultationHoldsAndDialsAtOnce) {
  call("c", "consultationCall", R"({"callID":"A","destinationUri":"300"})");
  // The new call is dialled without waiting for the hold to be confirmed.
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.hold", "pjsip.listen", "pjsip.make_call"));
  // The id 4 keeps the news of the held call from being taken for those of the dialled one.
  news("A", "CONFIRMED", R"("id":4,"media_status":"LOCAL_HOLD")");
  media("B", "ACTIVE");
  EXPECT_THAT(answerOf("c"), Has(R"({"callID":"B","destinationNumber":"300"})"));
}

TEST_F(VoipCall, HowACallFails) {
  // These calls end before they are confirmed, so the result is FAILED throughout. reason_text
  // goes before last_status_text, which makes the second cause "normal" instead of "Busy". An
  // intent of "adopt" outweighs the transferred flag. In the last row this side released the call
  // itself and so hears no busy tone.
  for (const auto& [mute, members, expected] : std::initializer_list<std::array<const char*, 3>>{
           {"off", R"("last_status":486,"last_status_text":"Busy")", R"({"cause":"Busy","localProgressTone":"busy"})"},
           {"no", R"("reason_text":"OK","last_status_text":"Busy")", R"({"cause":"normal","localProgressTone":"off"})"},
           {"0", R"("intent":"transfer")", R"({"cause":"transferred","localProgressTone":"off"})"},
           {"0", R"("intent":"adopt","transferred":true)", R"({"cause":"normal","localProgressTone":"off"})"},
           {"0", R"("intent":"","transferred":true)", R"({"cause":"transferred","localProgressTone":"off"})"},
           {"0", R"("last_status":200,"current_transaction":{"role":"UAC"})",
            R"({"releasingUri":"sip:200@pbx","localProgressTone":"off"})"},
       }) {
    begin();
    given(concat(R"({"muteDisconnectTone":")", mute, R"("})"));
    dial();
    news("A", "DISCONNECTED", members);
    EXPECT_EQ(resultOf("c"), "FAILED");
    EXPECT_THAT(lastReport("c", "ConnectionCleared"), Has(expected)) << members;
  }
}

TEST_F(VoipCall, BothSidesHoldAndRetrieve) {
  dial();
  // The first event both confirms the call and puts it on hold, hence Established and Held.
  media("A", "REMOTE_HOLD");
  media("A", "LOCAL_HOLD");
  // Both sides had the call on hold, so a single ACTIVE gives two Retrieved reports, first for the
  // local side and then for the remote one.
  news("A", "CONFIRMED", R"("media_status":"ACTIVE","remote_uri":"sip:bob@pbx")");
  EXPECT_THAT(takeProgress("c"), ElementsAre("Established", "Held", "Held", "Retrieved", "Retrieved"));
  EXPECT_THAT(reportsOf("c").at(3).information, Has(R"({"retrievingNumber":"200","retrievingParty":"local"})"));
  const auto second = lastReport("c", "Retrieved");
  EXPECT_THAT(second, Has(R"({"retrievingUri":"sip:bob@pbx","retrievingParty":"remote"})"));
  // "bob" is no telephone number, so the remote party is reported by its address alone.
  EXPECT_FALSE(second.hasChild("retrievingNumber"));
  EXPECT_THAT(argumentOf("intend"), Is(R"({"call_id":"A","intent":"none"})"));
}

TEST_F(VoipCall, RingbackYieldsToEarlyMedia) {
  dial();
  // Sends the same EARLY state with changing media figures and returns the tone that is set
  // afterwards.
  const auto early = [&](std::string_view name, std::string_view duration, std::string_view statistics) {
    news("A", "EARLY",
         concat(R"("last_status":180,"media_status":"ACTIVE","total_duration":")", duration,
                R"(","audioRxStatistics":)", statistics),
         name);
    return lastTone();
  };
  // Early media silences the ringback at first, and 0.1 seconds later there is too little to judge
  // by. At 8.5 seconds just 4 more packets have come, too few for real audio, so the ringback
  // returns. At 9.5 seconds 5 more have come and it stops again.
  EXPECT_EQ(early("CallMediaStateEvent", "7.500", R"({"packets":100})"), "off");
  EXPECT_EQ(early("RingbackMonitorEvent", "7.600", R"({"packets":100})"), "off");
  EXPECT_EQ(early("RingbackMonitorEvent", "8.500", R"({"packets":104})"), "ringback");
  EXPECT_EQ(early("RingbackMonitorEvent", "9.500", R"({"packets":109})"), "off");
  // A packetRate in the event is used directly: exactly 5 still means ringback and 5.5 does not.
  EXPECT_EQ(early("RingbackMonitorEvent", "", R"({"packetRate":"5"})"), "ringback");
  EXPECT_EQ(early("RingbackMonitorEvent", "", R"({"packetRate":"5.5"})"), "off");
  // Neither the 40-digit duration nor the packet count can be read as a usable number, and the
  // ringback is played.
  EXPECT_EQ(early("RingbackMonitorEvent", std::string(40, '9'), R"({"packets":"many"})"), "ringback");
  EXPECT_THAT(takeProgress("c"), ElementsAre("Delivered"));
}

TEST_F(VoipCall, TellsOfRejectedVideoOnlyOnceItIsFinal) {
  establish();
  // A remote video count of 0 is a rejection only if this side has offered video and the
  // negotiation is over. Two media lines or a final 488 to our INVITE show that. One media line,
  // or an UPDATE still at status 100, does not.
  for (const auto& [members, told] : std::initializer_list<std::pair<const char*, bool>>{
           {R"("media_cnt":2)", true},
           {R"("media_cnt":1)", false},
           {R"("current_transaction":{"method":"UPDATE","role":"UAC","status":100})", false},
           {R"("current_transaction":{"method":"INVITE","role":"UAC","status":488})", true},
       }) {
    news("A", "CONFIRMED", concat(members, R"(,"media_status":"ACTIVE","rem_sdp_vid_cnt":0)"));
    EXPECT_EQ(lastReport("c", "Established").hasChild("videoRemote"), told) << members;
  }
}

TEST_F(VoipCall, MediaAndHeadsetEvents) {
  monitor();
  establish();
  sip("CallMediaEvent", R"({"call_id":"A","event":"KEYFRAME_FOUND"})");
  sip("CallMediaEvent", R"({"call_id":"A","event":"WND_RESIZED"})");
  // The two media events together lead to a single feedback_call_state.
  EXPECT_THAT(takeCalls(), ElementsAre("pjsip.feedback_call_state"));

  sip("CallMediaStatisticsEvent", R"({"id":0,"rtt":3,"call_id":"A"})");
  EXPECT_THAT(lastReport("c", "CallMediaStatistics"), Is(R"({"callID":"A","rtt":3,"stack":"VOIP"})"));

  // The headset event goes to both transactions. The one that follows the call reports it with the
  // call id, and the monitor refers to that transaction instead.
  sip("HeadsetInputEvent", R"({"call_id":"A","user_input":"hook"})");
  EXPECT_THAT(lastReport("c", "HeadsetUserInput"), Has(R"({"callID":"A","userInput":"hook"})"));
  EXPECT_THAT(
      lastReport("m", "HeadsetUserInput"),
      Is(R"({"relatedTransaction":{"transactionID":"c","method":"makeCall"},"userInput":"hook","stack":"VOIP"})"));
}

TEST_F(VoipCall, WhatGoesIntoTheInvite) {
  // Starts afresh for each request, so that its INVITE depends on nothing but these settings and
  // its own members.
  const auto invite = [&](std::string_view members) {
    begin();
    given(R"({"collaboration":{"directMedia":"yes"},"provisioning":{"TURN_SERVER_URL":"turn"}})");
    dial(members);
    return argumentOf("make_call");
  };
  // The outgoing identity is dialled as a prefix: 7 and 201 become ##7*201. A feature code such as
  // *21 is left without it.
  EXPECT_THAT(invite(R"("mute":"1","codecs":{"c":"opus"},"destinationUri":"201","outgoingIdentity":"7")"),
              Is(R"({"dst_uri":"sip:##7*201@pbx","codecs":{"c":"opus"},"mute":"1"})"));
  EXPECT_THAT(invite(R"("destinationUri":"*21","outgoingIdentity":"7","announceVideo":"1")"),
              Is(R"({"dst_uri":"sip:*21@pbx","announceVideo":"1"})"));
  // The meeting token is also sent as X-CollabAuth, and announceVideo is left out of this INVITE.
  EXPECT_THAT(invite(R"("destinationUri":"room","announceVideo":"1","meetingToken":"SECRET")"),
              Is(R"({"dst_uri":"sip:room@pbx","meetingToken":"SECRET","X-CollabAuth":"SECRET"})"));

  given(R"({"provisioning":{"TURN_SERVER_HOST":"turn1","SIMULCAST_LD_WIDTH":320,"SIMULCAST_HD_BITRATE":900,
                            "SIMULCAST_XD_WIDTH":1,"SIMULCAST_LD_FPS_2":15}})");
  call("d", "makeCall", R"({"destinationUri":"room","announceVideo":"1","sessionKey":"SECRET"})");
  // Just the known simulcast settings are used: LD_WIDTH and LD_FPS_2 fill "ld", HD_BITRATE fills
  // "hd", and XD_WIDTH leaves no trace.
  EXPECT_THAT(argumentOf("make_call"), Is(R"({"dst_uri":"sip:room@pbx","announceVideo":"1","X-CollabSession":"SECRET",
      "X-AC-Action":"direct-media","enableICE":true,"enableSTUN":true,"enableTURN":true,"enableBUNDLE":true,
      "enableAVPF":true,"enableDTLS":true,"enableSIMULCAST":{"ld":{"width":320,"fps":15},"hd":{"bitrate":900}}})"));
}

TEST_F(VoipCall, CancellingHangsUp) {
  dial();
  call("x", "cancelCall", R"({"transactionID":"c"})");
  EXPECT_EQ(resultOf("x"), "0");
  // No event has given the call id yet, so the call is hung up by its index.
  EXPECT_THAT(argumentOf("hangup"), Is(R"({"id":0,"code":"487","reason":"Terminated"})"));

  // A pickup places its call as this side's own, so a cancel ends it alike.
  const struct {
    const char* method;
    const char* parameters;
    // The call whose end the pickup awaits before it dials, or null if it dials at once.
    const char* cleared_first;
  } placings[] = {
      {"makeCall", R"({"destinationUri":"201"})", nullptr},
      {"pickupCall", R"({"destinationUri":"202","originatingUri":"201","callID":"R"})", nullptr},
      {"pickupCall", R"({"destinationUri":"202","originatingUri":"201","callID":"R","clearCall":"own"})", "own"},
  };
  for (const auto& [method, parameters, cleared_first] : placings) {
    begin();
    call("c", method, parameters);
    // Without this event the pickup would still be in its first step and have no call to hang up.
    if (cleared_first != nullptr) news(cleared_first, "DISCONNECTED");
    news("A", "EARLY", R"("last_status":180)");
    takeCalls();
    cancel("c");
    EXPECT_THAT(takeCalls(), ElementsAre("pjsip.tone", "pjsip.hangup")) << method << parameters;
    EXPECT_THAT(argumentOf("hangup"), Is(R"({"call_id":"A","code":"487","reason":"Terminated","tone":"off"})"));
    // Cancelling sends the hangup but does not finish the transaction; it stays until the call is
    // reported as disconnected.
    news("A", "DISCONNECTED", R"("last_status":487)");
    EXPECT_EQ(resultOf("c"), "FAILED");
    EXPECT_THAT(live(), IsEmpty());
  }
}

TEST_F(VoipCall, Answering) {
  // The call to be held no longer exists. That refusal must not prevent the answer.
  returns("pjsip.hold", {-2});
  call("c", "answerCall", R"({"callID":"A","callToBeHeld":"gone"})");
  news("A", "CONNECTING", R"("role":"UAS","last_status":200)");
  EXPECT_THAT(takeProgress("c"), IsEmpty());
  // The local address in the event becomes the destination of the incoming call, while the
  // answering number remains that of the device, 200.
  news("A", "CONFIRMED", R"("role":"UAS","media_status":"ACTIVE","local_uri":"sip:0301234567@pbx")");
  EXPECT_THAT(answerOf("c"), Has(R"({"originatingNumber":"201","destinationUri":"sip:0301234567@pbx",
                                     "answeringNumber":"200","callDirection":"INBOUND"})"));
}

TEST_F(VoipCall, TakingOver) {
  call("a", "adoptCall", R"({"callID":"A"})");
  EXPECT_THAT(argumentOf("feedback_call_state"), Is(R"({"call_id":"A","intent":"adopt"})"));
  news("A", "CONFIRMED", R"("role":"UAS")");
  EXPECT_THAT(answerOf("a"), Has(R"({"originatingNumber":"200","destinationNumber":"201","callDirection":"INBOUND"})"));

  call("t", "acceptTransfer", R"({"callID":"B"})");
  // The parameter after the semicolon does not get into the number 300. That destination is kept
  // when the later event brings 201 as the answering party.
  news("B", "CALLING", R"("remote_uri":"sip:300@pbx;xcid=1")");
  EXPECT_THAT(takeProgress("t"), IsEmpty());
  media("B", "ACTIVE");
  EXPECT_THAT(answerOf("t"), Has(R"({"originatingNumber":"200","destinationNumber":"300","answeringNumber":"201"})"));
}

TEST_F(VoipCall, PickupClearsTheOwnCallFirst) {
  // originatingUri is the address to be dialled, and the call named by callID is the one to be
  // replaced there.
  const auto* const request = R"({"destinationUri":"202","originatingUri":"201","clearCallOnSuccess":"own",
                                  "callID":"R;local-tag=l;remote-tag=r-CCSession-","announceVideo":"1"})";
  call("p", "pickupCall", request);
  EXPECT_THAT(argumentOf("hangup"), Is(R"({"call_id":"own","code":"200","reason":"Transferred"})"));
  // As long as the own call exists, nothing is dialled; its DISCONNECTED triggers make_call.
  media("own", "ACTIVE");
  EXPECT_THAT(callsOf("pjsip.make_call"), IsEmpty());
  news("own", "DISCONNECTED");
  // The call id is rewritten for the Replaces header: local-tag becomes from-tag, remote-tag
  // becomes to-tag, and the ending "-CCSession-" is cut off, leaving "r".
  EXPECT_THAT(argumentOf("make_call"),
              Is(R"({"dst_uri":"sip:201@pbx","Replaces":"R;from-tag=l;to-tag=r","announceVideo":"1"})"));
  media("P", "ACTIVE");
  // Although this side dialled, the pickup is described from the caller's view: 201 calls 202,
  // this device answers, and the direction is INBOUND.
  EXPECT_THAT(answerOf("p"), Is(R"({"destinationUri":"sip:202@pbx","destinationNumber":"202",
      "originatingUri":"sip:201@pbx","originatingNumber":"201","answeringUri":"sip:200@pbx","answeringNumber":"200",
      "callID":"P","deviceID":"sip:200@pbx","cause":"normal","callDirection":"INBOUND"})"));

  // If the own call cannot be hung up because it is gone already, no event will follow, so the
  // pickup dials at once.
  returns("pjsip.hangup", {-2});
  call("q", "pickupCall", request);
  EXPECT_EQ(lastCall("pjsip.make_call").id, "q");
}

TEST_F(VoipCall, AReplacedCallIsFollowedToItsEnd) {
  establish();
  // B announces that it replaces A. The transaction reports the transfer with B described under
  // newCall, but goes on following A.
  news("B", "CONNECTING", R"("replaced_call":"A","role":"UAS","remote_uri":"sip:202@pbx","transport":"udp")");
  const auto transferred = lastReport("c", "Transferred");
  EXPECT_EQ(transferred.getName(), "Information");
  EXPECT_THAT(transferred, Has(R"({"callID":"A","transferringUri":"sip:201@pbx"})"));
  EXPECT_THAT(transferred.getChild("newCall"), Is(R"({"callID":"B","deviceID":"sip:200@pbx",
      "destinationUri":"sip:200@pbx","destinationNumber":"200","originatingUri":"sip:202@pbx","originatingNumber":"202",
      "autoAnswer":"done","cause":"transfer","callDirection":"INBOUND","tlsActive":"false","stack":"VOIP"})"));

  // B becoming active is not reported to "c". The end of A completes it, and that last report
  // still names the transferring party and the new caller.
  media("B", "ACTIVE");
  news("A", "DISCONNECTED");
  EXPECT_THAT(takeProgress("c"), ElementsAre("Transferred", "ConnectionCleared"));
  EXPECT_THAT(lastReport("c", "ConnectionCleared"),
              Has(R"({"newOriginatingNumber":"202","transferringNumber":"201"})"));
  EXPECT_THAT(live(), IsEmpty());
}

}  // namespace
}  // namespace pal::test
