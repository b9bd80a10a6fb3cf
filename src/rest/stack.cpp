/*
 * Binds the names of operations and callbacks to the functions that carry them out, and offers a
 * second way in through an object with virtual methods. Three constant tables pair a text with a
 * handler, and table() hands them out together as one StackTable. services() returns the single
 * Services object, whose methods call free functions of this namespace. Neither way keeps state
 * here: what a call works on comes in with its association and, where there is one, its
 * transaction. migrateToConferenceCall and getFeatureCodesRest can be reached both ways, so a
 * change to them affects both kinds of caller.
 */
#include "rest/stack.hpp"

#include <array>

#include "main/rest_core/attach/meeting_guest.hpp"
#include "main/rest_core/attach/start.hpp"
#include "main/rest_core/attach/web_widget.hpp"
#include "main/rest_core/auth_token.hpp"
#include "main/rest_core/branding.hpp"
#include "main/rest_core/collaboration.hpp"
#include "main/rest_core/former_user.hpp"
#include "main/rest_core/host_entries.hpp"
#include "main/rest_core/http_error.hpp"
#include "main/rest_core/provisioning/checks.hpp"
#include "main/rest_core/provisioning/dns_discovery.hpp"
#include "main/rest_core/provisioning/query.hpp"
#include "main/rest_core/server_version.hpp"
#include "main/rest_core/set_cookie.hpp"
#include "rest/call_centre/acd_call_log.hpp"
#include "rest/call_centre/agent_states.hpp"
#include "rest/call_centre/directory.hpp"
#include "rest/call_centre/key_figures.hpp"
#include "rest/call_centre/queue_calls.hpp"
#include "rest/call_centre/queue_monitor.hpp"
#include "rest/call_control/call_info.hpp"
#include "rest/call_control/call_monitor.hpp"
#include "rest/call_control/calls.hpp"
#include "rest/call_control/client_data.hpp"
#include "rest/call_control/client_data_monitor.hpp"
#include "rest/call_control/devices.hpp"
#include "rest/call_control/mobile_calls.hpp"
#include "rest/call_control/push_tokens.hpp"
#include "rest/call_control/user_numbers.hpp"
#include "rest/conferences/conference.hpp"
#include "rest/conferences/conference_calls.hpp"
#include "rest/conferences/conference_monitor.hpp"
#include "rest/conferences/media_description.hpp"
#include "rest/conferences/participants.hpp"
#include "rest/conferences/session.hpp"
#include "rest/features/agent_state.hpp"
#include "rest/features/call_queues.hpp"
#include "rest/features/feature_codes.hpp"
#include "rest/features/feature_operations.hpp"
#include "rest/features/night_mode.hpp"
#include "rest/features/presence.hpp"
#include "rest/features/presence_definitions.hpp"
#include "rest/features/site_names.hpp"
#include "rest/meetings/meeting_changes.hpp"
#include "rest/meetings/meeting_queries.hpp"
#include "rest/meetings/meetings_monitor.hpp"
#include "rest/meetings/scheduling.hpp"
#include "rest/user_data/address_book.hpp"
#include "rest/user_data/call_log.hpp"
#include "rest/user_data/contact_groups.hpp"
#include "rest/user_data/fax.hpp"
#include "rest/user_data/function_keys.hpp"
#include "rest/user_data/messages.hpp"
#include "rest/user_data/user_record.hpp"

namespace pal::velmor_ostrel {
namespace {

// A row joins a name to a handler that takes association, transaction and parameters. Name and
// function are written separately, so the compiler accepts a row that pairs the wrong two. They
// need not agree: cancelCall and clearCall both lead to cancelCallRest, and a change there alters
// both operations. The text monitorMeetings is also what stopMeetingsMonitor passes to
// stopMonitorsOf to find the running monitors, so a rename has to cover both places. std::to_array
// counts the rows, so a new one needs no size to be adjusted.
constexpr auto kOperations = std::to_array<NamedHandler>({
    // Credentials and provisioning
    {"getAuthTokenForUser", getAuthTokenForUser},
    {"getSSLOptions", getSSLOptions},
    {"queryProvisioning", queryProvisioning},
    {"queryBranding", queryBranding},

    // Features and presence
    {"queryRichPresenceDefinitions", queryRichPresenceDefinitions},
    {"queryGroupPresence", queryGroupPresence},
    {"queryUsersPresence", queryUsersPresence},
    {"queryUserPresence", queryUserPresence},
    {"setUserPresence", setUserPresence},
    {"queryEnterpriseSiteNames", queryEnterpriseSiteNames},

    // Call control, devices and client data
    {"monitorCalls", monitorCalls},
    {"stopMonitor", stopMonitor},
    {"queryUserPhoneNumbers", queryUserPhoneNumbers},
    {"getDevicesForUser", getDevicesForUser},
    {"getRegistrationsForUser", getRegistrationsForUser},
    {"makeCall", makeCall},
    {"cancelCall", cancelCallRest},
    {"clearCall", cancelCallRest},
    {"getPushTokensForDevice", getPushTokensForDevice},
    {"storePushTokenForDevice", storePushTokenForDevice},
    {"deletePushToken", deletePushToken},
    {"storeClientData", storeClientData},
    {"queryClientData", queryClientData},
    {"deleteClientData", deleteClientData},
    {"monitorClientData", monitorClientData},
    {"stopClientDataMonitor", stopClientDataMonitor},

    // User data
    {"markAsReadCallLog", markAsReadCallLog},
    {"queryContactGroups", queryContactGroups},
    {"modifyContactGroup", modifyContactGroup},
    {"renameContactGroup", renameContactGroup},
    {"deleteContactGroup", deleteContactGroup},
    {"queryFunctionKeys", queryFunctionKeys},
    {"modifyFunctionKeys", modifyFunctionKeys},

    // Call centre
    {"queryCallCenter", queryCallCenter},
    {"queryAcdQueue", queryAcdQueue},
    {"queryAgentStateDefinitions", queryAgentStateDefinitions},
    {"queryQueueAgents", queryQueueAgents},
    {"queryCallCenterKPIs", queryCallCenterKPIs},
    {"queryQueueCalls", queryQueueCalls},
    {"monitorCallQueue", monitorCallQueue},
    {"modifyCallQueueMonitor", modifyCallQueueMonitor},
    {"stopCallQueueMonitor", stopCallQueueMonitor},
    {"readAcdCallLog", readAcdCallLog},
    {"markAcdCallLogAsSeen", markAcdCallLogAsSeen},

    // Meetings and conferences
    {"queryMeetings", queryMeetings},
    {"queryMeetingParticipants", queryMeetingParticipants},
    {"scheduleMeeting", scheduleMeeting},
    {"modifyMeeting", modifyMeeting},
    {"deleteMeeting", deleteMeeting},
    {"addMeetingParticipant", addMeetingParticipant},
    {"removeMeetingParticipant", removeMeetingParticipant},
    {"monitorMeetings", monitorMeetings},
    {"stopMeetingsMonitor", stopMeetingsMonitor},
    {"queryConferenceSession", queryConferenceSession},
    {"queryConference", queryConference},
    {"setConferenceVideoTrackLayout", setConferenceVideoTrackLayout},
    {"getConferenceVideoChannels", getConferenceVideoChannels},
    {"createConferenceChat", createConferenceChat},
    {"deleteConference", deleteConference},
    {"queryConferenceParticipants", queryConferenceParticipants},
    {"readConferenceParticipantPicture", readConferenceParticipantPicture},
    {"setConferenceParticipantName", setConferenceParticipantName},
    {"treatConferenceParticipant", treatConferenceParticipant},
    {"muteConferenceParticipant", muteConferenceParticipant},
    {"unmuteConferenceParticipant", unmuteConferenceParticipant},
    {"pinConferenceParticipant", pinConferenceParticipant},
    {"unpinConferenceParticipant", unpinConferenceParticipant},
    {"admitConferenceParticipant", admitConferenceParticipant},
    {"dropConferenceParticipant", dropConferenceParticipant},
    {"requestConferenceAttention", requestConferenceAttention},
    {"withdrawRequestForAttention", withdrawRequestForAttention},
    {"migrateToConferenceCall", migrateToConferenceCall},
    {"inviteToConferenceCall", inviteToConferenceCall},
    {"cancelInviteToConferenceCall", cancelInviteToConferenceCall},
    {"monitorConference", monitorConference},
    {"stopConferenceMonitor", stopConferenceMonitor},
});

// No name here stands in kOperations as well; keep it so, or one name would have two rows. Many
// rows share a handler: queryCFU, queryCFB and queryCFNR all reach queryFeature, and nothing in
// the row says which feature is meant. The handler can tell them apart only by what arrives in its
// arguments. A feature need not have all three verbs: queryCTI and enableCTI stand without a
// disableCTI, and queryVoiceMail stands alone. Night mode has functions of its own instead of the
// shared three.
constexpr auto kDirectOperations = std::to_array<NamedHandler>({
    {"setOAuthToken", setOAuthToken},

    // Features and agent state
    {"getFeatureCodes", getFeatureCodesRest},
    {"getFeaturesForUser", getFeaturesForUserRest},
    {"queryCFU", queryFeature},
    {"enableCFU", enableFeature},
    {"disableCFU", disableFeature},
    {"queryCFB", queryFeature},
    {"enableCFB", enableFeature},
    {"disableCFB", disableFeature},
    {"queryCFNR", queryFeature},
    {"enableCFNR", enableFeature},
    {"disableCFNR", disableFeature},
    {"queryCFS", queryFeature},
    {"enableCFS", enableFeature},
    {"disableCFS", disableFeature},
    {"queryCFBN", queryFeature},
    {"enableCFBN", enableFeature},
    {"disableCFBN", disableFeature},
    {"queryCDND", queryFeature},
    {"enableCDND", enableFeature},
    {"disableCDND", disableFeature},
    {"queryCLIR", queryFeature},
    {"enableCLIR", enableFeature},
    {"disableCLIR", disableFeature},
    {"queryCCB", queryFeature},
    {"enableCCB", enableFeature},
    {"disableCCB", disableFeature},
    {"queryCCNR", queryFeature},
    {"enableCCNR", enableFeature},
    {"disableCCNR", disableFeature},
    {"queryCTI", queryFeature},
    {"enableCTI", enableFeature},
    {"queryVoiceMail", queryFeature},
    {"queryMobileOffice", queryFeature},
    {"queryParallelRinging", queryFeature},
    {"enableParallelRinging", enableFeature},
    {"disableParallelRinging", disableFeature},
    {"queryCallbackNumber", queryFeature},
    {"enableCallbackNumber", enableFeature},
    {"disableCallbackNumber", disableFeature},
    {"queryServiceNumber", queryFeature},
    {"enableServiceNumber", enableFeature},
    {"disableServiceNumber", disableFeature},
    {"queryRichPresence", queryFeature},
    {"enableRichPresence", enableFeature},
    {"queryNightMode", queryNightModeRest},
    {"enableNightMode", enableNightMode},
    {"disableNightMode", disableNightMode},
    {"queryCallQueue", queryCallQueue},
    {"enableCallQueue", queryCallQueue},
    {"disableCallQueue", queryCallQueue},
    {"agentLogin", agentLogin},
    {"agentLogout", agentLogout},

    // Mobile calls and announcements
    {"getAnnouncements", getAnnouncementsRest},
    {"queryGSMCall", queryGSMCallRest},
    {"transferGSMCall", transferGSMCallRest},

    // User data
    {"changeUserProperties", changeUserProperties},
    {"uploadUserPicture", uploadUserPicture},
    {"readUserPicture", readUserPicture},
    {"getCallLogByUserId", getCallLogByUserId},
    {"deleteServerCallLog", deleteServerCallLog},
    {"getUmsMessages", getUmsMessages},
    {"readUmsMessage", readUmsMessage},
    {"markAsReadUmsMessage", markAsReadUmsMessage},
    {"deleteUmsMessage", deleteUmsMessage},
    {"probereadUmsMessage", probereadUmsMessage},
    {"sendFax", sendFax},
    {"getAddressBookEntries", getAddressBookEntries},
    {"addAddressBookEntry", addAddressBookEntry},
    {"modifyAddressBookEntry", modifyAddressBookEntry},
    {"deleteAddressBookEntry", deleteAddressBookEntry},
    {"getAvailableAddressBookNames", getAvailableAddressBookNames},
});

// Text and function name agree letter for letter in this table, unlike cancelCall or
// getFeatureCodes above. The rows have the same type as those of the operations but fill a
// separate field of StackTable, so a search of the operations alone does not meet them.
constexpr auto kHandlers = std::to_array<NamedHandler>({
    {"on_response", on_response},
    {"on_channel_response", on_channel_response},
    {"on_event", on_event},
    {"on_set_cookie", on_set_cookie},
    {"on_alt_server", on_alt_server},
    {"on_dns_response", on_dns_response},
    {"HttpErrorResponse", HttpErrorResponse},
    {"on_channel_error", on_channel_error},
    {"Fault", Fault},
});

// Gives callers that hold only a RestServices access to functions of this namespace; each override
// makes one call to a free function. Inside a member the plain name finds the member first, so the
// qualifier velmor_ostrel:: is needed to reach the function of the same name: without it,
// attach_stack would call itself without end. With override, the compiler rejects a method whose
// signature no longer fits the base. The class adds no fields, so one object can serve several
// associations.
class Services final : public RestServices {
 public:
  int attach_stack(Association& assoc, Transaction& transaction, const Element& parameters) const override {
    return velmor_ostrel::attach_stack(assoc, transaction, parameters);
  }

  // The interface prescribes a parameters argument, but the free function takes none, so it stays
  // unnamed and is dropped here.
  int attach_webwidget(Association& assoc, Transaction& transaction, const Element&) const override {
    return velmor_ostrel::attach_webwidget(assoc, transaction);
  }

  int attach_for_meeting(Association& assoc, Transaction& transaction, const Element& parameters) const override {
    return velmor_ostrel::attach_for_meeting(assoc, transaction, parameters);
  }

  // With neither a transaction nor a return value, the call itself tells the caller nothing of the
  // outcome.
  void forgetFormerUser(Association& assoc) const override { velmor_ostrel::forgetFormerUser(assoc); }

  ServerVersion ostrel_version(const Association& assoc) const override { return velmor_ostrel::ostrel_version(assoc); }

  // Returns nothing, so the features can reach the caller only through the list passed in. The
  // const reference does not prevent that: it guards the handle and not the content, as with the
  // const meeting that reformatMeetingData edits.
  void listRestFeatures(const Association& assoc, const Element& list) const override {
    velmor_ostrel::listRestFeatures(assoc, list);
  }

  // Returns no code, unlike the attach methods. Whatever the check finds has to travel through the
  // association or the transaction, and a caller cannot branch on the call itself. The same holds
  // for check_csta_provisioning.
  void check_voip_provisioning(Association& assoc, Transaction& transaction) const override {
    velmor_ostrel::check_voip_provisioning(assoc, transaction);
  }

  void check_csta_provisioning(Association& assoc, Transaction& transaction) const override {
    velmor_ostrel::check_csta_provisioning(assoc, transaction);
  }

  // Takes no transaction, so the device comes back as the return value and not as the result of an
  // operation.
  Element findUserDeviceBySipUri(const Association& assoc, TextView uri) const override {
    return velmor_ostrel::findUserDeviceBySipUri(assoc, uri);
  }

  // getDeviceById has no row in the tables above, so a client cannot ask for it by name through
  // them; within this stack the object is what offers it. The same is true of
  // queryCallInfo3rdPartyRest.
  int getDeviceById(Association& assoc, Transaction& transaction, const Element& parameters) const override {
    return velmor_ostrel::getDeviceById(assoc, transaction, parameters);
  }

  int queryCallInfo3rdPartyRest(Association& assoc, Transaction& transaction, TextView call_id) const override {
    return velmor_ostrel::queryCallInfo3rdPartyRest(assoc, transaction, call_id);
  }

  // Needs no qualifier, because the free function has a name that no member shares. The
  // getFeatureCodes row of kDirectOperations uses the same name, there as a handler with
  // parameters; this call leaves them out, so the function has to remain callable with two
  // arguments.
  int getFeatureCodes(Association& assoc, Transaction& transaction) const override {
    return getFeatureCodesRest(assoc, transaction);
  }

  // Here too the element passed in is the way back to the caller: it is handed on without a clone,
  // so a change to it is seen by its other holders.
  void replace_activity_label(const Association& assoc, const Element& rich_presence) const override {
    velmor_ostrel::replace_activity_label(assoc, rich_presence);
  }

  // A Text may hold no value, as the std::nullopt from meetingIdIn shows, so the caller has to
  // test the key before using it.
  Text getConferenceSessionKey(const Association& assoc, TextView token) const override {
    return velmor_ostrel::getConferenceSessionKey(assoc, token);
  }

  // The same function stands in kOperations under its own name. Called through the object, it gets
  // the caller's transaction directly, without a lookup in the table.
  int migrateToConferenceCall(Association& assoc, Transaction& transaction, const Element& parameters) const override {
    return velmor_ostrel::migrateToConferenceCall(assoc, transaction, parameters);
  }

  // Neither this nor describeConferenceVideo has a row in the tables. The third argument is a
  // request handed on unchanged, and the int of the free function comes back as it is, so the
  // caller has to deal with a failure code itself.
  int describeConferenceAudio(Association& assoc, Transaction& transaction, const Element& request) const override {
    return velmor_ostrel::describeConferenceAudio(assoc, transaction, request);
  }

  int describeConferenceVideo(Association& assoc, Transaction& transaction, const Element& request) const override {
    return velmor_ostrel::describeConferenceVideo(assoc, transaction, request);
  }
};

}  // namespace

// Hands out the three tables by reference. The reference stays valid for the whole run, so callers
// may keep it and need not copy the table.
const StackTable& table() {
  // Without static, the returned reference would point to a local object that is gone after the
  // return. As constexpr, the table is complete before any code runs, so no order of
  // initialisation matters. The designated fields have to keep the order in which StackTable
  // declares them.
  static constexpr StackTable kTable{
      .operations = kOperations, .direct_operations = kDirectOperations, .handlers = kHandlers};
  return kTable;
}

const RestServices& services() {
  // Built on the first call, which C++ guarantees to happen once even when several threads arrive
  // together. That also makes it usable from the initialisers of other static objects. The object
  // is const and shared by all callers, so data belonging to one association must not be stored in
  // it.
  static const Services kServices;
  return kServices;
}

}  // namespace pal::velmor_ostrel
