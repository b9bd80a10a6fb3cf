#include "main/core/operations.hpp"

#include <algorithm>
#include <array>

#include "main/core/attach.hpp"
#include "main/core/fake_indication.hpp"
#include "main/core/hooks.hpp"
#include "main/core/selection.hpp"
#include "main/core/stacks.hpp"
#include "main/core/transport_switches.hpp"
#include "main/dialling/normalize.hpp"

namespace pal {
namespace {

constexpr auto kCoreOperations = std::to_array<NamedHandler>({
    {"attach", attach},
    {"reAttach", reAttach},
    {"detach", detach},
    {"normalizeDiallingNumber", normalizeDiallingNumber},
    {"startRinging", startRinging},
    {"stopRinging", stopRinging},
    {"checkNetworkChange", checkNetworkChange},
    {"prepareBackground", prepareBackground},
    {"putVexlorEvent", putVexlorEvent},
    {"updateConfigurationParameters", updateConfigurationParameters},
    {"configureLogging", configureLogging},
    {"enableTLS", enableTLS},
    {"disableTLS", disableTLS},
    {"setSRTP", setSRTP},
    {"switchTransport", switchTransport},
});

constexpr std::array kEveryStack = {kVoipStack, kCstaStack, kRestStack};
constexpr std::array kVoipOnly = {kVoipStack};
constexpr std::array kRestOnly = {kRestStack};

struct Route {
  std::string_view operation;
  std::span<const std::string_view> preference;
  std::string_view method = operation;  // The stack's name for it.
};

constexpr auto kRoutes = std::to_array<Route>({
    {"monitorCalls", kEveryStack},
    {"stopMonitor", kEveryStack},
    {"makeCall", kEveryStack},
    {"cancelCall", kEveryStack},
    {"clearCall", kEveryStack},

    {"consultationCall", kSipStacks},
    {"answerCall", kSipStacks},
    {"adoptCall", kSipStacks},
    {"deflectCall", kSipStacks},
    {"holdCall", kSipStacks},
    {"retrieveCall", kSipStacks},
    {"transferCall", kSipStacks},
    {"alternateCall", kSipStacks},
    {"reconnectCall", kSipStacks},
    {"acceptTransfer", kSipStacks},
    {"conferenceCall", kSipStacks},
    {"pickupCall", kSipStacks},
    {"generateDigits", kSipStacks},

    {"modifyMonitor", kVoipOnly},
    {"acknowledgeCall", kVoipOnly},
    {"muteCall", kVoipOnly},
    {"transmitCallVideo", kVoipOnly},
    {"pauseCallVideo", kVoipOnly},
    {"rotateCallVideoInput", kVoipOnly},
    {"startDesktopSharing", kVoipOnly},
    {"stopDesktopSharing", kVoipOnly},
    {"startRecordingCall", kVoipOnly},
    {"stopRecordingCall", kVoipOnly},
    {"setDeviceAudio", kVoipOnly},
    {"getDeviceAudio", kVoipOnly},
    {"getDeviceVideo", kVoipOnly},
    {"setDeviceVideo", kVoipOnly},
    {"monitorPresence", kVoipOnly},
    {"refreshPresence", kVoipOnly},
    {"modifyPresenceMonitor", kVoipOnly},
    {"stopPresenceMonitor", kVoipOnly},
    {"monitorFeature", kVoipOnly},
    {"monitorNightMode", kVoipOnly},
    {"stopFeatureMonitor", kVoipOnly},
    {"propagateNetworkAvailability", kVoipOnly},
    {"enableZRTP", kVoipOnly},
    {"disableZRTP", kVoipOnly},
    {"confirmZRTP", kVoipOnly},

    {"queryProvisioning", kRestOnly},
    {"queryBranding", kRestOnly},
    {"getAuthTokenForUser", kRestOnly},
    {"getSSLOptions", kRestOnly},
    {"queryRichPresenceDefinitions", kRestOnly},
    {"queryGroupPresence", kRestOnly},
    {"queryUserPresence", kRestOnly},
    {"queryUsersPresence", kRestOnly},
    {"setUserPresence", kRestOnly},
    {"queryUserPhoneNumbers", kRestOnly},
    {"queryEnterpriseSiteNames", kRestOnly},
    {"queryDevicesForUser", kRestOnly, "getDevicesForUser"},
    {"queryRegistrationsForUser", kRestOnly, "getRegistrationsForUser"},
    {"queryCallCenter", kRestOnly},
    {"queryAcdQueue", kRestOnly},
    {"queryQueueAgents", kRestOnly},
    {"queryQueueCalls", kRestOnly},
    {"readAcdCallLog", kRestOnly},
    {"markAcdCallLogAsSeen", kRestOnly},
    {"queryAgentStateDefinitions", kRestOnly},
    {"monitorCallQueue", kRestOnly},
    {"modifyCallQueueMonitor", kRestOnly},
    {"stopCallQueueMonitor", kRestOnly},
    {"queryCallCenterKPIs", kRestOnly},
    {"queryContactGroups", kRestOnly},
    {"modifyContactGroup", kRestOnly},
    {"renameContactGroup", kRestOnly},
    {"deleteContactGroup", kRestOnly},
    {"queryFunctionKeys", kRestOnly},
    {"modifyFunctionKeys", kRestOnly},
    {"markAsReadCallLog", kRestOnly},
    {"storePushTokenForDevice", kRestOnly},
    {"deletePushToken", kRestOnly},
    {"getPushTokensForDevice", kRestOnly},
    {"storeClientData", kRestOnly},
    {"queryClientData", kRestOnly},
    {"deleteClientData", kRestOnly},
    {"monitorClientData", kRestOnly},
    {"stopClientDataMonitor", kRestOnly},
    {"queryMeetings", kRestOnly},
    {"scheduleMeeting", kRestOnly},
    {"modifyMeeting", kRestOnly},
    {"getMeetingToken", kRestOnly},
    {"deleteMeeting", kRestOnly},
    {"addMeetingParticipant", kRestOnly},
    {"removeMeetingParticipant", kRestOnly},
    {"queryMeetingParticipants", kRestOnly},
    {"monitorMeetings", kRestOnly},
    {"stopMeetingsMonitor", kRestOnly},
    {"queryConference", kRestOnly},
    {"queryConferenceSession", kRestOnly},
    {"monitorConference", kRestOnly},
    {"stopConferenceMonitor", kRestOnly},
    {"queryConferenceParticipants", kRestOnly},
    {"setConferenceParticipantName", kRestOnly},
    {"setConferenceVideoTrackLayout", kRestOnly},
    {"readConferenceParticipantPicture", kRestOnly},
    {"muteConferenceParticipant", kRestOnly},
    {"unmuteConferenceParticipant", kRestOnly},
    {"pinConferenceParticipant", kRestOnly},
    {"unpinConferenceParticipant", kRestOnly},
    {"admitConferenceParticipant", kRestOnly},
    {"dropConferenceParticipant", kRestOnly},
    {"requestConferenceAttention", kRestOnly},
    {"withdrawRequestForAttention", kRestOnly},
    {"treatConferenceParticipant", kRestOnly},
    {"migrateToConferenceCall", kRestOnly},
    {"inviteToConferenceCall", kRestOnly},
    {"cancelInviteToConferenceCall", kRestOnly},
    {"getConferenceVideoChannels", kRestOnly},
    {"createConferenceChat", kRestOnly},
    {"deleteConference", kRestOnly},
});

// The operations that stop or cancel the transaction that this parameter names. One that names its own transaction
// would end without a result, as a cancelled transaction gets none; it is refused as the host refuses an unknown ID.
constexpr std::string_view kStoppedTransaction = "transactionID";
constexpr auto kStoppingOperations =
    std::to_array<std::string_view>({"cancelCall", "stopPresenceMonitor", "stopFeatureMonitor"});

bool stopsItself(const Transaction& transaction, const Element& parameters) {
  return std::ranges::count(kStoppingOperations, transaction.method) > 0 &&
         parameters.getChildText(kStoppedTransaction) == transaction.ID;
}

const Route* findRoute(std::string_view operation) {
  const auto* const route = std::ranges::find(kRoutes, operation, &Route::operation);
  return route != kRoutes.end() ? route : nullptr;
}

int dispatch(Association& assoc, Transaction& transaction, const Element& parameters) {
  const auto& route = *findRoute(transaction.method);
  assoc.debug("pal.", route.operation);
  if (stopsItself(transaction, parameters)) {
    assoc.warn("pal.", route.operation, ": ", transaction.ID, " names itself");
    return result(assoc, transaction, Host::kCannotCancel);
  }
  return stackselect(assoc, transaction, route.preference, route.method, parameters);
}

int refuseUnknown(Association& assoc, Transaction& transaction, const Element&) {
  return result(assoc, transaction, "ENOSYS: No such operation");
}

Handler findOperation(const Association& assoc, std::string_view name) {
  if (findRoute(name) != nullptr) return dispatch;
  if (const auto operation = findHandler(kCoreOperations, name)) return operation;

  const auto* rest = stacks(assoc).rest_table;
  if (rest == nullptr) return refuseUnknown;
  if (name == "fakeIndication") return fakeIndication;
  const auto operation = findHandler(rest->direct_operations, name);
  return operation != nullptr ? operation : refuseUnknown;
}

}  // namespace

int runOperation(Association& assoc, Transaction& transaction, const Element& parameters) {
  return findOperation(assoc, transaction.method)(assoc, transaction, parameters);
}

}  // namespace pal
