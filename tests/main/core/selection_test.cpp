/*
 * Checks which stack an operation is handed to and how it is answered when none can take it. One
 * list of operation names feeds two sweeps: without a server section they are all refused, and
 * with one and pjsip active they get past the choice, except for one. Further tests vary the
 * active stacks, the stack parameter and the engines left out, and read the choice from the
 * recorded engine calls or from the result. A restart comes first, then the sections, then the
 * active stacks, then the call.
 */
#include "support/layer_test.hpp"

namespace pal::test {
namespace {

using Selection = LayerTest;

// Operations that are refused without a server section and then have to find a stack. Both sweeps
// below go through this list, so a name added here is tried in both, and to_array counts the
// entries itself. The views point to string literals, which last as long as the program.
constexpr auto kDispatchingOperations = std::to_array<std::string_view>({"monitorCalls",
                                                                         "stopMonitor",
                                                                         "makeCall",
                                                                         "cancelCall",
                                                                         "clearCall",
                                                                         "consultationCall",
                                                                         "answerCall",
                                                                         "adoptCall",
                                                                         "deflectCall",
                                                                         "holdCall",
                                                                         "retrieveCall",
                                                                         "transferCall",
                                                                         "alternateCall",
                                                                         "reconnectCall",
                                                                         "acceptTransfer",
                                                                         "conferenceCall",
                                                                         "pickupCall",
                                                                         "generateDigits",
                                                                         "modifyMonitor",
                                                                         "acknowledgeCall",
                                                                         "muteCall",
                                                                         "transmitCallVideo",
                                                                         "pauseCallVideo",
                                                                         "rotateCallVideoInput",
                                                                         "startDesktopSharing",
                                                                         "stopDesktopSharing",
                                                                         "startRecordingCall",
                                                                         "stopRecordingCall",
                                                                         "setDeviceAudio",
                                                                         "getDeviceAudio",
                                                                         "getDeviceVideo",
                                                                         "setDeviceVideo",
                                                                         "monitorPresence",
                                                                         "refreshPresence",
                                                                         "modifyPresenceMonitor",
                                                                         "stopPresenceMonitor",
                                                                         "monitorFeature",
                                                                         "monitorNightMode",
                                                                         "stopFeatureMonitor",
                                                                         "propagateNetworkAvailability",
                                                                         "enableZRTP",
                                                                         "disableZRTP",
                                                                         "confirmZRTP",
                                                                         "queryProvisioning",
                                                                         "queryBranding",
                                                                         "getAuthTokenForUser",
                                                                         "getSSLOptions",
                                                                         "queryRichPresenceDefinitions",
                                                                         "queryGroupPresence",
                                                                         "queryUserPresence",
                                                                         "queryUsersPresence",
                                                                         "setUserPresence",
                                                                         "queryUserPhoneNumbers",
                                                                         "queryEnterpriseSiteNames",
                                                                         "queryDevicesForUser",
                                                                         "queryRegistrationsForUser",
                                                                         "queryCallCenter",
                                                                         "queryAcdQueue",
                                                                         "queryQueueAgents",
                                                                         "queryQueueCalls",
                                                                         "readAcdCallLog",
                                                                         "markAcdCallLogAsSeen",
                                                                         "queryAgentStateDefinitions",
                                                                         "monitorCallQueue",
                                                                         "modifyCallQueueMonitor",
                                                                         "stopCallQueueMonitor",
                                                                         "queryCallCenterKPIs",
                                                                         "queryContactGroups",
                                                                         "modifyContactGroup",
                                                                         "renameContactGroup",
                                                                         "deleteContactGroup",
                                                                         "queryFunctionKeys",
                                                                         "modifyFunctionKeys",
                                                                         "markAsReadCallLog",
                                                                         "storePushTokenForDevice",
                                                                         "deletePushToken",
                                                                         "getPushTokensForDevice",
                                                                         "storeClientData",
                                                                         "queryClientData",
                                                                         "deleteClientData",
                                                                         "monitorClientData",
                                                                         "stopClientDataMonitor",
                                                                         "queryMeetings",
                                                                         "scheduleMeeting",
                                                                         "modifyMeeting",
                                                                         "getMeetingToken",
                                                                         "deleteMeeting",
                                                                         "addMeetingParticipant",
                                                                         "removeMeetingParticipant",
                                                                         "queryMeetingParticipants",
                                                                         "monitorMeetings",
                                                                         "stopMeetingsMonitor",
                                                                         "queryConference",
                                                                         "queryConferenceSession",
                                                                         "monitorConference",
                                                                         "stopConferenceMonitor",
                                                                         "queryConferenceParticipants",
                                                                         "setConferenceParticipantName",
                                                                         "setConferenceVideoTrackLayout",
                                                                         "readConferenceParticipantPicture",
                                                                         "muteConferenceParticipant",
                                                                         "unmuteConferenceParticipant",
                                                                         "pinConferenceParticipant",
                                                                         "unpinConferenceParticipant",
                                                                         "admitConferenceParticipant",
                                                                         "dropConferenceParticipant",
                                                                         "requestConferenceAttention",
                                                                         "withdrawRequestForAttention",
                                                                         "treatConferenceParticipant",
                                                                         "migrateToConferenceCall",
                                                                         "inviteToConferenceCall",
                                                                         "cancelInviteToConferenceCall",
                                                                         "getConferenceVideoChannels",
                                                                         "createConferenceChat",
                                                                         "deleteConference"});

TEST_F(Selection, WithoutAServerSectionEveryOperationIsRefused) {
  for (const auto operation : kDispatchingOperations) {
    // The name serves as transaction id and as method, so each operation has a result of its own
    // to read. No parameters are sent: makeCall has no destination here, and the answer is still
    // about the server, which shows that this check comes ahead of the parameters.
    call(operation, operation);
    EXPECT_EQ(resultOf(operation), "No server addresses") << operation;
  }
  // One look after the loop is enough: a refused operation that left its transaction open would
  // still be listed.
  EXPECT_THAT(live(), IsEmpty());
}

TEST_F(Selection, EveryOperationButOneReachesAStack) {
  for (const auto operation : kDispatchingOperations) {
    // Begins anew for every operation, so that monitors or calls started by one cannot affect the
    // next.
    restart();
    // There is no cstaServer, and setActive names just pjsip, so the operations have to get by
    // with the SIP proxy and the REST server.
    given(R"({"server":{"sipProxy":"p","restServer":"r"}})");
    setActive("pjsip");
    call(operation, operation);
    // Comparing two truth values tests both directions: getMeetingToken has to give this very
    // answer, and no other operation may. The calls carry no parameters, so a different error, or
    // no result yet, still counts as having reached a stack.
    EXPECT_EQ(resultOf(operation) == "No usable stack available", operation == "getMeetingToken") << operation;
  }
}

TEST_F(Selection, TheFirstActiveStackServesUnlessOneIsNamed) {
  struct Case {
    bool voip_active;
    bool csta_active;
    // Begins with its own comma, because it is pasted in front of the closing brace; empty, it
    // leaves the JSON valid and names no stack.
    const char* stack_parameter;
    // The dot belongs to the prefix, so that an engine whose name merely starts the same way does
    // not match.
    const char* engine;
  };
  // Rows one to three name no stack and give the order: pjsip if active, else sipcsta if active,
  // else velmor_ostrel. The last two show that a name outranks this: voip gets pjsip although it
  // is inactive, and Soap gets velmor_ostrel although both others are active. Letter case does not
  // matter for voip, which other tests write in capitals.
  for (const auto& [voip_active, csta_active, stack_parameter, engine] : std::initializer_list<Case>{
           {true, true, "", "pjsip."},
           {false, true, "", "sipcsta."},
           {false, false, "", "velmor_ostrel."},
           {false, true, R"(,"stack":"voip")", "pjsip."},
           {true, true, R"(,"stack":"Soap")", "velmor_ostrel."},
       }) {
    // The flags and the effects of the last row's call must not carry over, hence a new layer for
    // each row.
    restart();
    // All three servers are configured, so that no stack drops out for lack of an address and the
    // outcome rests on the flags and the name.
    given(R"({"server":{"sipProxy":"p","cstaServer":"c","restServer":"r"},
              "identification":{"username":"ann","domain":"d.example","provname":"ann","password":"SECRET"}})");
    setActive("pjsip", voip_active);
    setActive("sipcsta", csta_active);
    // In the fourth row the text becomes
    // {"destinationUri":"202","originatingUri":"201","stack":"voip"}.
    call("c", "makeCall", concat(R"({"destinationUri":"202","originatingUri":"201")", stack_parameter, '}'));
    // Each also holds for an empty list, so Not(IsEmpty()) has to ensure that something was
    // called. Each in turn rules out a call to a second engine, for instance a try with pjsip
    // before the right stack is used.
    EXPECT_THAT(takeCalls(), testing::AllOf(Not(IsEmpty()), testing::Each(testing::StartsWith(engine))));
  }
}

// A cancelled transaction gets no result, so one that stops itself would end unanswered.
TEST_F(Selection, AStopThatNamesItsOwnTransactionIsAnsweredAsOneThatNamesNone) {
  // Nothing has been started when the stops arrive, so there is no call or monitor to find,
  // whichever id they name.
  given(R"({"server":{"sipProxy":"p","cstaServer":"c","restServer":"r"}})");
  setActive("pjsip");
  setActive("sipcsta");
  for (const auto& [method, stack] : std::initializer_list<std::array<const char*, 2>>{
           {"cancelCall", "VOIP"},
           {"cancelCall", "CSTA"},
           {"stopPresenceMonitor", "VOIP"},
           {"stopFeatureMonitor", "VOIP"},
       }) {
    // Builds the parameters around the row's stack. With CSTA and the id self they are
    // {"stack":"CSTA","transactionID":"self"}. The lambda captures by reference, so it must stay
    // within the loop body.
    const auto naming = [&](std::string_view id) {
      return concat(R"({"stack":")", stack, R"(","transactionID":")", id, R"("})");
    };
    // No transaction here is called none, so this call gives the plain answer to a stop that finds
    // nothing.
    call("other", method, naming("none"));
    // The id of the call and the id in its parameters are the same: at this moment self is a
    // transaction itself and could be found as its own target. If it stopped itself, resultOf
    // would not read -2.
    call("self", method, naming("self"));
    EXPECT_EQ(resultOf("other"), "-2") << method << " " << stack;
    EXPECT_EQ(resultOf("self"), "-2") << method << " " << stack;
    EXPECT_THAT(live(), IsEmpty()) << method << " " << stack;
  }
}

TEST_F(Selection, WhatIsAbsentIsRefused) {
  restart({.without = {"rest", "sipcsta"}});
  given(R"({"server":{"restServer":"pbx.example"}})");
  // Three kinds of refusal are kept apart. No stack named and none fit gives No usable stack
  // available; a stack named but not to be had gives Selected stack not available; the last two
  // methods give ENOSYS. An empty stack name counts as a name: {"stack":""} is refused as a
  // selection, not treated like a missing one.
  for (const auto& [method, parameters, expected] : std::initializer_list<std::array<const char*, 3>>{
           {"queryMeetings", "{}", "No usable stack available"},
           {"queryMeetings", R"({"stack":"VOIP"})", "Selected stack not available"},
           {"makeCall", R"({"stack":"CSTA"})", "Selected stack not available"},
           {"makeCall", R"({"stack":""})", "Selected stack not available"},
           {"setOAuthToken", "{}", "ENOSYS: No such operation"},
           {"fakeIndication", "{}", "ENOSYS: No such operation"},
       }) {
    call("c", method, parameters);
    EXPECT_EQ(resultOf("c"), expected) << method << parameters;
  }
}

}  // namespace
}  // namespace pal::test
