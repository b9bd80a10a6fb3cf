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

namespace pal::sipcsta {
namespace {

// Whatever the host tells may end the last use of a session that is to be released.
template <Handler handler>
int thenCheckUse(Association& assoc, Transaction& transaction, const Element& element) {
  const int code = handler(assoc, transaction, element);
  useEnded(assoc, transaction);
  return code;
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
    {"SIPErrorResponse", thenCheckUse<SIPErrorResponse>},
    {"SIPEmptyResponse", thenCheckUse<SIPEmptyResponse>},
    {"TransportDisconnected", thenCheckUse<TransportDisconnected>},
    // Answers, by their root element.
    {"CSTAErrorCode", thenCheckUse<CSTAErrorCode>},
    {"RequestSystemStatusResponse", thenCheckUse<RequestSystemStatusResponse>},
    {"GetCSTAFeaturesResponse", thenCheckUse<GetCSTAFeaturesResponse>},
    {"MonitorStartResponse", thenCheckUse<MonitorStartResponse>},
    {"MonitorStopResponse", thenCheckUse<MonitorStopResponse>},
    {"SnapshotDeviceResponse", thenCheckUse<SnapshotDeviceResponse>},
    {"MakeCallResponse", thenCheckUse<MakeCallResponse>},
    {"ConsultationCallResponse", thenCheckUse<ConsultationCallResponse>},
    {"AnswerCallResponse", thenCheckUse<AnswerCallResponse>},
    {"ClearConnectionResponse", thenCheckUse<ClearConnectionResponse>},
    {"HoldCallResponse", thenCheckUse<HoldCallResponse>},
    {"DeflectCallResponse", thenCheckUse<HandOverResponse>},
    {"SingleStepTransferCallResponse", thenCheckUse<HandOverResponse>},
    {"RetrieveCallResponse", thenCheckUse<CallControlResponse>},
    {"GenerateDigitsResponse", thenCheckUse<CallControlResponse>},
    {"TransferCallResponse", thenCheckUse<CallControlResponse>},
    {"AlternateCallResponse", thenCheckUse<CallControlResponse>},
    {"ReconnectCallResponse", thenCheckUse<CallControlResponse>},
    {"SingleStepConferenceCallResponse", thenCheckUse<CallControlResponse>},
    {"ConferenceCallResponse", thenCheckUse<CallControlResponse>},
    // Events, by the request that was listened with.
    {"MonitorStartEvent", thenCheckUse<MonitorStartEvent>},
    {"MakeCallEvent", thenCheckUse<MakeCallEvent>},
    {"ConsultationCallEvent", thenCheckUse<MakeCallEvent>},
    {"AnswerCallEvent", thenCheckUse<AnswerCallEvent>},
    {"AdoptCallEvent", thenCheckUse<AdoptCallEvent>},
});

}  // namespace

const StackTable& table() {
  static constexpr StackTable kTable{
      .operations = kOperations, .handlers = kHandlers, .on_detach = onDetach, .on_detach_timeout = onDetachTimeout};
  return kTable;
}

}  // namespace pal::sipcsta
