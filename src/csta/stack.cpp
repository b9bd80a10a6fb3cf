#include "csta/stack.hpp"

#include <array>

#include "csta/call_control.hpp"
#include "csta/call_events.hpp"
#include "csta/call_takeover.hpp"
#include "csta/clearing.hpp"
#include "csta/error_answers.hpp"
#include "csta/monitor.hpp"
#include "csta/monitor_events.hpp"
#include "csta/origination.hpp"
#include "csta/session.hpp"
#include "csta/sip_answers.hpp"
#include "csta/snapshot.hpp"
#include "csta/supervision.hpp"
#include "csta/transport.hpp"

namespace pal::sipcsta {
namespace {

// After every call into the stack for a transaction: the gateway learns what a listener now follows, and a session
// that waits for its last use to end is released once it has.
int afterEachCall(Association& assoc, Transaction& transaction, const Element& element) {
  followWhatItListensFor(assoc, transaction, element);
  useEnded(assoc, transaction);
  return 0;
}

constexpr auto kOperations = std::to_array<NamedHandler>({
    {"monitorCalls", monitorCalls},
    {"stopMonitor", stopMonitor},
    {"makeCall", makeCall},
    {"consultationCall", consultationCall},
    {"pickupCall", pickupCall},
    {"answerCall", answerCall},
    {"adoptCall", adoptCall},
    {"acceptTransfer", acceptTransfer},
    {"clearCall", clearCall},
    {"cancelCall", cancelCall},
    {"holdCall", holdCall},
    {"retrieveCall", retrieveCall},
    {"generateDigits", generateDigits},
    {"deflectCall", deflectCall},
    {"transferCall", transferCall},
    {"alternateCall", alternateCall},
    {"reconnectCall", reconnectCall},
    {"conferenceCall", conferenceCall},
    {"checkNetworkChange", sipcsta::checkNetworkChange},
    {"prepareBackground", sipcsta::prepareBackground},
});

constexpr auto kHandlers = std::to_array<NamedHandler>({
    // The transport's own news.
    {"SIPErrorResponse", SIPErrorResponse},
    {"SIPEmptyResponse", SIPEmptyResponse},
    {"TransportDisconnected", TransportDisconnected},
    // Answers, by their root element.
    {"CSTAErrorCode", CSTAErrorCode},
    {"RequestSystemStatusResponse", RequestSystemStatusResponse},
    {"GetCSTAFeaturesResponse", GetCSTAFeaturesResponse},
    {"MonitorStartResponse", MonitorStartResponse},
    {"MonitorStopResponse", MonitorStopResponse},
    {"SnapshotDeviceResponse", SnapshotDeviceResponse},
    {"MakeCallResponse", MakeCallResponse},
    {"ConsultationCallResponse", ConsultationCallResponse},
    {"AnswerCallResponse", AnswerCallResponse},
    {"ClearConnectionResponse", ClearConnectionResponse},
    {"HoldCallResponse", HoldCallResponse},
    {"DeflectCallResponse", HandOverResponse},
    {"SingleStepTransferCallResponse", HandOverResponse},
    {"RetrieveCallResponse", CallControlResponse},
    {"GenerateDigitsResponse", CallControlResponse},
    {"TransferCallResponse", CallControlResponse},
    {"AlternateCallResponse", CallControlResponse},
    {"ReconnectCallResponse", CallControlResponse},
    {"SingleStepConferenceCallResponse", CallControlResponse},
    {"ConferenceCallResponse", CallControlResponse},
    // Events, by the request that was listened with.
    {"MonitorStartEvent", MonitorStartEvent},
    {"MakeCallEvent", MakeCallEvent},
    {"ConsultationCallEvent", MakeCallEvent},
    {"AnswerCallEvent", AnswerCallEvent},
    {"AdoptCallEvent", AdoptCallEvent},
});

}  // namespace

const StackTable& table() {
  static constexpr StackTable kTable{.operations = kOperations,
                                     .handlers = kHandlers,
                                     .on_detach = onDetach,
                                     .on_detach_timeout = onDetachTimeout,
                                     .after_each = afterEachCall};
  return kTable;
}

}  // namespace pal::sipcsta
